// Reading record bytes as Java text. Bytes that are valid modified UTF-8 are
// handed to the VM as they stand; other bytes (a legacy code page, a field cut
// inside a character) are read one byte to one character, so that no
// character of a result is lost.
#ifndef DIRBRIDGE_NATIVE_MODIFIED_UTF8_H
#define DIRBRIDGE_NATIVE_MODIFIED_UTF8_H

#include <cstddef>
#include <cstdint>

#include "native_frame.h"  // the word-at-a-time byte tests

namespace dirbridge {

// True when N bytes are all ASCII and none of them zero, tested a word at a
// time: the usual content of a field.
template <std::size_t N>
bool isPlainAscii(const unsigned char *bytes) {
    static_assert(N % sizeof(FieldWord) == 0, "whole words");
    FieldWord any = 0;  // a high bit of any word, or the mark of a zero byte in any
    for (std::size_t at = 0; at < N; at += sizeof(FieldWord)) {
        const FieldWord word = loadWord(bytes + at);
        any |= (word & kHighByteBits) | ((word - kLowByteBits) & kHighByteBits);
    }
    return any == 0;
}

// True when the bytes are well-formed modified UTF-8 with no zero byte:
// one-byte forms 01..7F, the two-byte forms of U+0000 (C0 80) and of U+0080 to
// U+07FF, and the three-byte forms of U+0800 to U+FFFF, surrogates included.
bool isModifiedUtf8(const unsigned char *bytes, std::size_t length);

// Decodes into UTF-16 code units, at most one per byte: `units` must have room
// for `length` of them. Each valid sequence gives its character; each byte
// that does not begin a valid sequence gives the character of the same value.
std::size_t decodeModifiedUtf8Leniently(const unsigned char *bytes, std::size_t length, std::uint16_t *units);

}  // namespace dirbridge

#endif
