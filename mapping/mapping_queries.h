// Code lookups and code listings over DirectoryClient's code mapping list.
#ifndef DIRBRIDGE_MAPPING_MAPPING_QUERIES_H
#define DIRBRIDGE_MAPPING_MAPPING_QUERIES_H

#include <cstddef>

#include "native_frame.h"
#include "scratch.h"

namespace dirbridge {

// The firstCode of the first record whose secondCode and scopeCode equal the
// keys. False when no record matches or the list cannot be read.
bool findFirstCode(const CodeKey &scope, const CodeKey &secondCode, CodeField *firstCode);

// The secondCode of the first record whose firstCode and scopeCode equal the
// keys. False when no record matches or the list cannot be read.
bool findSecondCode(const CodeKey &scope, const CodeKey &firstCode, CodeField *secondCode);

// The codes a listing collected, in list order, in one table: each code's
// kCodeWidth bytes as the record holds them, bytes after a zero byte
// included. Owns its scratch storage.
class CollectedCodes {
public:
    CollectedCodes() = default;
    ~CollectedCodes() {
        if (codes_) releaseScratch(codes_);  // a listing of an empty list reserved nothing
    }
    CollectedCodes(const CollectedCodes &) = delete;
    CollectedCodes &operator=(const CollectedCodes &) = delete;

    std::size_t count() const { return count_; }
    // The table, count() codes of kCodeWidth bytes each.
    const unsigned char *table() const { return codes_; }
    // The bytes of one code in the table.
    const unsigned char *bytes(std::size_t index) const { return codes_ + index * kCodeWidth; }
    // One code as extractField gives a record's field: up to its first zero.
    CodeField code(std::size_t index) const;
    // How many of the codes are not plain ASCII (isPlainAscii): none, for
    // the usual listing.
    std::size_t notPlainAsciiCount() const { return notPlainAscii_; }

    // Room for `capacity` codes in one allocation, to be filled in order and
    // then counted with keep(); null when there is no memory.
    unsigned char *reserve(std::size_t capacity);
    // The first `count` codes of the reserved room hold the codes collected,
    // `notPlainAscii` of them not plain ASCII.
    void keep(std::size_t count, std::size_t notPlainAscii) {
        count_ = count;
        notPlainAscii_ = notPlainAscii;
    }

private:
    unsigned char *codes_ = nullptr;
    std::size_t count_ = 0;
    std::size_t notPlainAscii_ = 0;
};

// The secondCode of every record in the scope. False when there is none or
// the call failed (the list unreadable, no scratch storage): Java then
// receives null.
bool listSecondCodes(const CodeKey &scope, CollectedCodes *secondCodes);

// The firstCode of every record in the scope, in the same way.
bool listFirstCodes(const CodeKey &scope, CollectedCodes *firstCodes);

}  // namespace dirbridge

#endif
