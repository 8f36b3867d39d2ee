/*
 * Converts between UTF-16 and modified UTF-8 one code unit at a time. Both decoders step through
 * the bytes with sequenceAt and differ in what they do when it answers 0: decodeStrict gives up,
 * resultText takes the single byte as a character.
 */
#include "java_text.h"

namespace javatext {
namespace {

// The length of the well-formed sequence at `at`, with its character; 0 when
// none begins there.
std::size_t sequenceAt(const std::string &bytes, std::size_t at, char16_t *unit) {
    // Past the end this reads 0, which is no continuation byte, so a sequence cut short is refused
    // without further length checks.
    const auto byte = [&](std::size_t index) -> unsigned {
        return at + index < bytes.size() ? static_cast<unsigned char>(bytes[at + index]) : 0u;
    };
    const auto continues = [&](std::size_t index) { return (byte(index) >> 6) == 2; };
    const unsigned lead = byte(0);
    if (lead >= 0x01 && lead <= 0x7F) {
        *unit = static_cast<char16_t>(lead);
        return 1;
    }
    if ((lead >> 5) == 6 && continues(1)) {
        const unsigned value = (lead & 0x1F) << 6 | (byte(1) & 0x3F);
        // C1 81 would give 0x41, which has a one-byte form, so it is refused.
        if (value < 0x80 && value != 0) return 0;  // overlong; C0 80 is U+0000
        *unit = static_cast<char16_t>(value);
        return 2;
    }
    // Surrogates pass, each as its own unit: ED A0 BD gives D83D.
    if ((lead >> 4) == 14 && continues(1) && continues(2)) {
        const unsigned value = (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        if (value < 0x800) return 0;  // overlong
        *unit = static_cast<char16_t>(value);
        return 3;
    }
    return 0;
}

}  // namespace

std::string encode(const std::u16string &text) {
    std::string bytes;
    for (const char16_t unit : text) {
        // Zero falls to the two-byte branch and becomes C0 80.
        if (unit != 0 && unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | unit >> 6);
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | unit >> 12);
            bytes += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

bool decodeStrict(const std::string &bytes, std::u16string *text) {
    text->clear();
    std::size_t at = 0;
    while (at < bytes.size()) {
        char16_t unit;
        const std::size_t length = sequenceAt(bytes, at, &unit);
        // The text keeps what was decoded before the bad byte.
        if (length == 0) return false;
        *text += unit;
        at += length;
    }
    return true;
}

std::u16string resultText(const std::string &bytes) {
    std::u16string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        char16_t unit;
        const std::size_t length = sequenceAt(bytes, at, &unit);
        text += length ? unit : static_cast<char16_t>(static_cast<unsigned char>(bytes[at]));
        // A stray byte advances by one: C3 41 gives U+00C3, then "A".
        at += length ? length : 1;
    }
    return text;
}

std::u16string ascii(const std::string &text) {
    std::u16string units;
    // Through unsigned char, E9 becomes U+00E9 and is not sign-extended.
    for (const unsigned char byte : text) units += static_cast<char16_t>(byte);
    return units;
}

}  // namespace javatext
