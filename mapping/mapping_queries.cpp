#include "mapping_queries.h"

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

CodeField *CollectedCodes::reserve(std::size_t capacity) {
    codes_ = static_cast<CodeField *>(allocateScratch(capacity * sizeof(CodeField)));
    return codes_;
}

namespace {

// Walks the whole list (no early end) and keeps the field at codeOffset of
// every record in the scope, in one table with room for the list's count.
bool collectCodes(const CodeKey &scope, std::size_t codeOffset, CollectedCodes *collected) {
    MethodStatus status;
    ScopedMappingList list(&status.block);
    if (list.open() != 0) return false;
    const unsigned count = list.count();
    if (count == 0) return false;
    // The key, the table and the counts in locals: the client never sees
    // them, so they stay in registers (or this frame) across its calls.
    CodeField *const table = collected->reserve(count);
    if (!table) return false;
    const CodeKey key = scope;
    CodeField *kept = table;
    std::size_t notPlainAscii = 0;
    const auto end = list.walk([&](const unsigned char *record) {
        if (fieldEqualsKey(record, kScopeCodeOffset, key)) {
            if (!extractCode(record, codeOffset, kept++)) ++notPlainAscii;
        }
        return false;
    });
    // A failed next: the list is still closed, and the call answers null.
    const bool failed = end == ScopedMappingList::WalkEnd::Failed;
    list.close();
    const std::size_t keptCount = static_cast<std::size_t>(kept - table);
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
