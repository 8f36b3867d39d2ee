// Fixed-width keys and fields, and the one comparison rule every query uses:
// two fields are equal when all bytes of their width agree. Plain byte
// functions; the Java side of the frame is in java_results.h.
#ifndef DIRBRIDGE_NATIVE_NATIVE_FRAME_H
#define DIRBRIDGE_NATIVE_NATIVE_FRAME_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record_fields.h"  // the widths

namespace dirbridge {

// True when a text has only bytes 01..7F: valid modified UTF-8 as it stands,
// so the library's own texts go to NewStringUTF with no check at run time.
constexpr bool isPlainAsciiText(const char *text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

// The answer of a lookup that finds nothing, and the initial element of every
// array a method makes.
constexpr char kDefaultText[] = "?";
static_assert(sizeof kDefaultText <= 4, "kDefaultText is at most three bytes");
static_assert(isPlainAsciiText(kDefaultText), "kDefaultText is plain ASCII");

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

// Field bytes a machine word at a time: a code is one word on 64-bit, two on
// 32-bit. Loaded and stored with memcpy: fields lie at any address.
using FieldWord = std::uintptr_t;
constexpr FieldWord kLowByteBits = ~FieldWord(0) / 0xFF;  // 0x01 in every byte
constexpr FieldWord kHighByteBits = kLowByteBits * 0x80;  // 0x80 in every byte
constexpr FieldWord kBlankWord = kLowByteBits * ' ';       // a blank in every byte

inline FieldWord loadWord(const unsigned char *bytes) {
    FieldWord word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void storeWord(unsigned char *bytes, FieldWord word) { std::memcpy(bytes, &word, sizeof word); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's first byte is its lowest");

template <std::size_t W>
void padKey(const char *argumentBytes, FixedKey<W> *key) {
    if constexpr (W % sizeof(FieldWord) == 0) {
        // A code's key is made in a register, a word at a time, and stored
        // whole: a scan's first read of the key then takes it straight from
        // that store, where byte stores over a fill hold the read until they
        // drain (5.0 against 7.3 ns a key, measured apart).
        bool ended = false;
        for (std::size_t at = 0; at < W; at += sizeof(FieldWord)) {
            FieldWord word = kBlankWord;
#pragma GCC unroll 8
            for (std::size_t byte = 0; byte < sizeof(FieldWord); ++byte) {
                const unsigned char next = static_cast<unsigned char>(argumentBytes[at + byte]);
                if (next == '\0') {
                    ended = true;
                    break;
                }
                word ^= FieldWord(next ^ ' ') << (8 * byte);  // the blank becomes the byte
            }
            storeWord(key->bytes + at, word);
            if (ended) {
                for (std::size_t rest = at + sizeof(FieldWord); rest < W; rest += sizeof(FieldWord)) {
                    storeWord(key->bytes + rest, kBlankWord);
                }
                break;
            }
        }
    } else {
        std::size_t length = 0;
        while (length < W && argumentBytes[length] != '\0') {
            key->bytes[length] = static_cast<unsigned char>(argumentBytes[length]);
            ++length;
        }
        std::memset(key->bytes + length, ' ', W - length);
    }
    key->bytes[W] = '\0';
}

// True when a byte of the word is zero: only a zero byte borrows into its own
// high bit without having it set (a false mark only ever follows a true one).
inline bool hasZeroByte(FieldWord word) { return ((word - kLowByteBits) & ~word & kHighByteBits) != 0; }

// True when every byte of the word is below 0x80.
inline bool isAsciiWord(FieldWord word) { return (word & kHighByteBits) == 0; }

// True when none of N bytes is zero, tested a word at a time.
template <std::size_t N>
bool hasNoZeroByte(const unsigned char *bytes) {
    static_assert(N % sizeof(FieldWord) == 0, "whole words");
    bool zero = false;
    for (std::size_t at = 0; at < N; at += sizeof(FieldWord)) zero |= hasZeroByte(loadWord(bytes + at));
    return !zero;
}

// The marks of N bytes that are not plain ASCII, a word at a time: a high
// bit set in a word of the result where one of the bytes has its own set, or
// after a zero byte (only a zero borrows when no byte is 0x80 or more). Zero
// for N ASCII bytes, none of them zero: the usual content of a field.
template <std::size_t N>
FieldWord notPlainAsciiMarks(const unsigned char *bytes) {
    static_assert(N % sizeof(FieldWord) == 0, "whole words");
    FieldWord any = 0;
    for (std::size_t at = 0; at < N; at += sizeof(FieldWord)) {
        const FieldWord word = loadWord(bytes + at);
        any |= word | (word - kLowByteBits);
    }
    return any & kHighByteBits;
}

// True when N bytes are all ASCII and none of them zero.
template <std::size_t N>
bool isPlainAscii(const unsigned char *bytes) {
    return notPlainAsciiMarks<N>(bytes) == 0;
}

// extractField's byte by byte copy, for a field that may hold a zero byte.
template <std::size_t W>
void extractFieldBytes(const unsigned char *source, ExtractedField<W> *field) {
    std::size_t copied = 0;
    while (copied < W) {
        const unsigned char byte = source[copied];
        field->bytes[copied++] = byte;
        if (byte == '\0') break;
    }
    std::memset(field->bytes + copied, 0, W - copied);
    field->bytes[W] = '\0';
}

template <std::size_t W>
inline void extractField(const unsigned char *record, std::size_t offset, ExtractedField<W> *field) {
    const unsigned char *source = record + offset;
    // The usual field, a code with no zero byte, is copied whole.
    if constexpr (W % sizeof(FieldWord) == 0) {
        if (hasNoZeroByte<W>(source)) {
            std::memcpy(field->bytes, source, W);
            field->bytes[W] = '\0';
            return;
        }
    }
    extractFieldBytes(source, field);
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

// A key's W bytes alone, as a scan keeps them in its own frame: without the
// zero a code's key is the size of one or two registers, and the compiler
// keeps it there across the client's calls, where it compares a FixedKey
// from memory at every record (5 % of a 64-bit lookup scan, measured).
template <std::size_t W>
struct ScanKey {
    unsigned char bytes[W];
};

template <std::size_t W>
ScanKey<W> scanKeyOf(const FixedKey<W> &key) {
    ScanKey<W> scanKey;
    std::memcpy(scanKey.bytes, key.bytes, W);
    return scanKey;
}

using CodeScanKey = ScanKey<kCodeWidth>;

// The key first: the compiler then loads it once for a record's several
// compares (an entry's three identifiers) rather than once a compare.
template <std::size_t W>
bool fieldEqualsKey(const unsigned char *record, std::size_t offset, const ScanKey<W> &key) {
    return fieldsEqual<W>(key.bytes, record + offset);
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
