// Reading record bytes as Java text. Bytes that are valid modified UTF-8 are
// handed to the VM as they stand; other bytes (a legacy code page, a field cut
// inside a character) are read one byte to one character, so that no
// character of a result is lost.
#ifndef DIRBRIDGE_NATIVE_MODIFIED_UTF8_H
#define DIRBRIDGE_NATIVE_MODIFIED_UTF8_H

#include <cstddef>
#include <cstdint>

#include "native_frame.h"  // isPlainAscii, the word-at-a-time byte test

namespace dirbridge {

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
