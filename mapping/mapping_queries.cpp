#include "mapping_queries.h"

#include <cstring>

#include "directory_client.h"
#include "scoped_list.h"
#include "scratch.h"

namespace dirbridge {
namespace {

struct MappingListOperations {
    static void open(ListHandle *handle, ListCount *count, StatusBlock *status) {
        OpenMappingList(kMappingSelector, handle, count, status);
    }
    static void next(ListHandle handle, const unsigned char **record, StatusBlock *status) {
        NextMapping(handle, record, status);
    }
    static void close(ListHandle handle, StatusBlock *status) { CloseMappingList(handle, status); }
};

using ScopedMappingList = ScopedList<MappingListOperations>;

// The first record whose field at keyOffset equals `code` and whose scopeCode
// equals `scope` gives its field at resultOffset.
bool findCode(const CodeKey &scope, const CodeKey &code, std::size_t keyOffset, std::size_t resultOffset,
              CodeField *result) {
    MethodStatus status;
    ScopedMappingList list(&status.block);
    if (list.open() != 0) return false;
    // The keys in locals: the client never sees them, so they stay in
    // registers across its calls.
    const CodeKey codeKey = code;
    const CodeKey scopeKey = scope;
    const auto end = list.walk([&](const unsigned char *record) {
        if (!fieldEqualsKey(record, keyOffset, codeKey) || !fieldEqualsKey(record, kScopeCodeOffset, scopeKey)) {
            return false;
        }
        extractField(record, resultOffset, result);
        return true;
    });
    return end == ScopedMappingList::WalkEnd::Stopped;
}

}  // namespace

bool findFirstCode(const CodeKey &scope, const CodeKey &secondCode, CodeField *firstCode) {
    return findCode(scope, secondCode, kSecondCodeOffset, kFirstCodeOffset, firstCode);
}

bool findSecondCode(const CodeKey &scope, const CodeKey &firstCode, CodeField *secondCode) {
    return findCode(scope, firstCode, kFirstCodeOffset, kSecondCodeOffset, secondCode);
}

unsigned char *CollectedCodes::reserve(std::size_t capacity) {
    codes_ = static_cast<unsigned char *>(allocateScratch(capacity * kCodeWidth));
    return codes_;
}

CodeField CollectedCodes::code(std::size_t index) const {
    CodeField field;
    extractField(bytes(index), 0, &field);
    return field;
}

namespace {

// Walks the whole list (no early end) and keeps the field at codeOffset of
// every record in the scope, its raw bytes, in one table with room for the
// list's count: a copy of a word or two, no loop over bytes.
bool collectCodes(const CodeKey &scope, std::size_t codeOffset, CollectedCodes *collected) {
    MethodStatus status;
    ScopedMappingList list(&status.block);
    if (list.open() != 0) return false;
    const unsigned count = list.count();
    if (count == 0) return false;
    // The key, the table and the counts in locals: the client never sees
    // them, so they stay in registers (or this frame) across its calls.
    unsigned char *const table = collected->reserve(count);
    if (!table) return false;
    const CodeKey key = scope;
    unsigned char *kept = table;
    FieldWord marks = 0;  // notPlainAsciiMarks of every code kept
    const auto end = list.walk([&](const unsigned char *record) {
        if (fieldEqualsKey(record, kScopeCodeOffset, key)) {
            const unsigned char *code = record + codeOffset;
            marks |= notPlainAsciiMarks<kCodeWidth>(code);
            std::memcpy(kept, code, kCodeWidth);
            kept += kCodeWidth;
        }
        return false;
    });
    // A failed next: the list is still closed, and the call answers null.
    const bool failed = end == ScopedMappingList::WalkEnd::Failed;
    list.close();
    // Only the marks of all the codes in the walk, where across the client
    // calls a count would live in memory; how many are not plain ASCII in a
    // loop of its own, when any is not.
    std::size_t notPlainAscii = 0;
    for (const unsigned char *code = table; marks != 0 && code != kept; code += kCodeWidth) {
        notPlainAscii += isPlainAscii<kCodeWidth>(code) ? 0 : 1;
    }
    const std::size_t keptCount = static_cast<std::size_t>(kept - table) / kCodeWidth;
    collected->keep(keptCount, notPlainAscii);
    return !failed && keptCount > 0;
}

}  // namespace

bool listSecondCodes(const CodeKey &scope, CollectedCodes *secondCodes) {
    return collectCodes(scope, kSecondCodeOffset, secondCodes);
}

bool listFirstCodes(const CodeKey &scope, CollectedCodes *firstCodes) {
    return collectCodes(scope, kFirstCodeOffset, firstCodes);
}

}  // namespace dirbridge
