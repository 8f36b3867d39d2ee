#include "modified_utf8.h"

namespace dirbridge {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid sequence at `bytes` and its character, or 0 when the
// first byte does not begin one. Inline: a listing decodes every code that is
// not ASCII through it, one call a character otherwise.
inline std::size_t validSequenceAt(const unsigned char *bytes, std::size_t remaining, std::uint16_t *unit) {
    const unsigned char lead = bytes[0];
    if (lead >= 0x01 && lead <= 0x7F) {
        *unit = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        if (remaining < 2 || !isContinuation(bytes[1])) return 0;
        const std::uint16_t value = static_cast<std::uint16_t>(((lead & 0x1F) << 6) | (bytes[1] & 0x3F));
        if (value < 0x80 && !(lead == 0xC0 && bytes[1] == 0x80)) return 0;  // overlong, but for U+0000
        *unit = value;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        if (remaining < 3 || !isContinuation(bytes[1]) || !isContinuation(bytes[2])) return 0;
        const std::uint16_t value =
            static_cast<std::uint16_t>(((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
        if (value < 0x800) return 0;  // overlong
        *unit = value;
        return 3;
    }
    return 0;
}

}  // namespace

bool isModifiedUtf8(const unsigned char *bytes, std::size_t length) {
    std::size_t position = 0;
    while (length - position >= sizeof(FieldWord) && isPlainAscii<sizeof(FieldWord)>(bytes + position)) {
        position += sizeof(FieldWord);
    }
    while (position < length) {
        if (bytes[position] < 0x80) {  // the common case: ASCII
            if (bytes[position] == 0) return false;
            ++position;
            continue;
        }
        std::uint16_t unit;
        const std::size_t taken = validSequenceAt(bytes + position, length - position, &unit);
        if (taken == 0) return false;
        position += taken;
    }
    return true;
}

std::size_t decodeModifiedUtf8Leniently(const unsigned char *bytes, std::size_t length, std::uint16_t *units) {
    std::size_t position = 0;
    std::size_t produced = 0;
    while (position < length) {
        std::uint16_t unit;
        const std::size_t taken = validSequenceAt(bytes + position, length - position, &unit);
        if (taken == 0) {
            units[produced++] = bytes[position++];
        } else {
            units[produced++] = unit;
            position += taken;
        }
    }
    return produced;
}

}  // namespace dirbridge
