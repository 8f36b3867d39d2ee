// Strict UTF-8, as the text of a directory file is read and written: no
// overlong forms, no surrogates, nothing past U+10FFFF.
#ifndef DIRBRIDGE_CLIENT_UTF8_SEQUENCE_H
#define DIRBRIDGE_CLIENT_UTF8_SEQUENCE_H

#include <cstddef>

namespace dirbridge {

// The length of the one UTF-8 character that starts at `bytes`, of which
// `available` bytes may be read; 0 when none starts there.
inline std::size_t utf8SequenceLength(const unsigned char *bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;   // overlong below U+0800
        if (lead == 0xED) secondHigh = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;   // overlong below U+10000
        if (lead == 0xF4) secondHigh = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh) return 0;
    for (std::size_t index = 2; index < length; ++index) {
        if (bytes[index] < 0x80 || bytes[index] > 0xBF) return 0;
    }
    return length;
}

}  // namespace dirbridge

#endif
