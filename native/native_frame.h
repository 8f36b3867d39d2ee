// Fixed-width keys and fields, and the one comparison rule every query uses:
// two fields are equal when all bytes of their width agree. Plain byte
// functions; the Java side of the frame is in java_results.h.
#ifndef DIRBRIDGE_NATIVE_NATIVE_FRAME_H
#define DIRBRIDGE_NATIVE_NATIVE_FRAME_H

#include <cstddef>
#include <cstring>

#include "record_fields.h"  // the widths

namespace dirbridge {

// The answer of a lookup that finds nothing, and the initial element of every
// array a method makes.
constexpr char kDefaultText[] = "?";
static_assert(sizeof kDefaultText <= 4, "kDefaultText is at most three bytes");

// A Java argument as a key: its bytes cut at W, blank-filled to W, then a
// zero. Never holds a zero byte within W: modified UTF-8 has none.
template <std::size_t W>
struct FixedKey {
    unsigned char bytes[W + 1];
};

// A field copied from a record: up to W bytes, ending early at the record's
// first zero byte (the rest of the W bytes then zero), then a zero.
template <std::size_t W>
struct ExtractedField {
    unsigned char bytes[W + 1];
};

using CodeKey = FixedKey<kCodeWidth>;
using NameKey = FixedKey<kNameWidth>;
using CodeField = ExtractedField<kCodeWidth>;
using NameField = ExtractedField<kNameWidth>;

template <std::size_t W>
void padKey(const char *argumentBytes, FixedKey<W> *key) {
    std::size_t length = 0;
    while (length < W && argumentBytes[length] != '\0') {
        key->bytes[length] = static_cast<unsigned char>(argumentBytes[length]);
        ++length;
    }
    std::memset(key->bytes + length, ' ', W - length);
    key->bytes[W] = '\0';
}

template <std::size_t W>
void extractField(const unsigned char *record, std::size_t offset, ExtractedField<W> *field) {
    std::size_t copied = 0;
    while (copied < W) {
        const unsigned char byte = record[offset + copied];
        field->bytes[copied++] = byte;
        if (byte == '\0') break;
    }
    std::memset(field->bytes + copied, 0, W - copied);
    field->bytes[W] = '\0';
}

template <std::size_t W>
bool fieldsEqual(const unsigned char *left, const unsigned char *right) {
    return std::memcmp(left, right, W) == 0;
}

constexpr unsigned char kBlanks[kNameWidth + 1] = "                     ";
static_assert(sizeof kBlanks == kNameWidth + 1, "kBlanks covers the widest field");

template <std::size_t W>
bool isBlankField(const unsigned char *field) {
    static_assert(W <= kNameWidth, "no field is wider than a name");
    return fieldsEqual<W>(field, kBlanks);
}

// The key against a record's field as extractField would give it, read in
// place. A key holds no zero byte, so the raw W bytes equal the key exactly
// when the extracted field does; this keeps a scan to word-sized compares.
template <std::size_t W>
bool fieldEqualsKey(const unsigned char *record, std::size_t offset, const FixedKey<W> &key) {
    return fieldsEqual<W>(record + offset, key.bytes);
}

// The same reasoning for blankness: blanks are not zero bytes.
template <std::size_t W>
bool recordFieldIsBlank(const unsigned char *record, std::size_t offset) {
    return isBlankField<W>(record + offset);
}

// Length of a zero-terminated field, the bytes a result string is made from.
template <std::size_t W>
std::size_t fieldTextLength(const ExtractedField<W> &field) {
    return std::strlen(reinterpret_cast<const char *>(field.bytes));
}

}  // namespace dirbridge

#endif
