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
// equals `scope` gives its field at resultOffset. The offsets are constants of
// the scan, which leaves the registers that survive the client's calls to the
// keys and the count.
template <std::size_t keyOffset, std::size_t resultOffset>
bool findCode(const CodeKey &scope, const CodeKey &code, CodeField *result) {
    MethodStatus status;
    ScopedMappingList list(&status.block);
    if (list.open() != 0) return false;
    // The keys in locals: the client never sees them, so the compiler may
    // keep them in registers across its calls (on 64-bit, the code key).
    const CodeScanKey codeKey = scanKeyOf(code);
    const CodeScanKey scopeKey = scanKeyOf(scope);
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
    return findCode<kSecondCodeOffset, kFirstCodeOffset>(scope, secondCode, firstCode);
}

bool findSecondCode(const CodeKey &scope, const CodeKey &firstCode, CodeField *secondCode) {
    return findCode<kFirstCodeOffset, kSecondCodeOffset>(scope, firstCode, secondCode);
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
// list's count: a copy of a word or two, no loop over bytes. The offset is a
// constant of the walk, as findCode's are.
template <std::size_t codeOffset>
bool collectCodes(const CodeKey &scope, CollectedCodes *collected) {
    MethodStatus status;
    ScopedMappingList list(&status.block);
    if (list.open() != 0) return false;
    const unsigned count = list.count();
    if (count == 0) return false;
    // The key, the place of the next code and the codes' marks in locals:
    // the client never sees them, so the compiler may keep them in registers
    // across its calls. The walk holds nothing else: the table's start is
    // read back after it.
    unsigned char *kept = collected->reserve(count);
    if (!kept) return false;
    const CodeScanKey key = scanKeyOf(scope);
    // The marks are taken of each code as it is kept, in the shadow of the
    // client's next: a pass of its own over the table after the walk cost
    // 2-4 % of a listing of plain ASCII codes (measured apart).
    FieldWord marks = 0;
    const auto end = list.walk([&](const unsigned char *record) {
        if (fieldEqualsKey(record, kScopeCodeOffset, key)) {
            std::memcpy(kept, record + codeOffset, kCodeWidth);
            marks |= notPlainAsciiMarks<kCodeWidth>(kept);
            kept += kCodeWidth;
        }
        return false;
    });
    // A failed next: the list is still closed, and the call answers null.
    const bool failed = end == ScopedMappingList::WalkEnd::Failed;
    list.close();
    // How many codes are not plain ASCII, in a loop of its own when any is.
    const unsigned char *const table = collected->table();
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
    return collectCodes<kSecondCodeOffset>(scope, secondCodes);
}

bool listFirstCodes(const CodeKey &scope, CollectedCodes *firstCodes) {
    return collectCodes<kFirstCodeOffset>(scope, firstCodes);
}

}  // namespace dirbridge
