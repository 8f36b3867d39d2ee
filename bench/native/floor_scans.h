// The floor's scans: the five queries' walks as plain native loops over
// DirectoryClient (open, next, compare the fields, close), on keys given as
// raw bytes, with the same client calls and the same status checks as the
// library makes: returnCode cleared before each call whose code is read, as a
// client that writes it only on failure needs. None of the library's code is
// used, so what the library costs above these loops is its own.
#ifndef DIRBRIDGE_BENCH_FLOOR_SCANS_H
#define DIRBRIDGE_BENCH_FLOOR_SCANS_H

#include <cstddef>

namespace benchfloor {

constexpr std::size_t kCodeBytes = 8;
constexpr std::size_t kNameBytes = 21;

// What a scan found: the matching record, or one of these.
constexpr long kNotFound = -1;        // no record matched (resolveEntry: the id is not current)
constexpr long kCurrentId = -2;       // resolveEntry: no entry matched, the id is the current one
constexpr long kListUnreadable = -3;  // the open, or a next, failed

// The first record whose field at keyOffset equals `code` and whose
// scopeCode equals `scope`; its field at resultOffset is copied to `result`
// (8 bytes and a zero) when `result` is not null. The offsets are constants
// of the loop, as in a scan written for one lookup; defined for the two
// lookups' pairs of offsets.
template <std::size_t keyOffset, std::size_t resultOffset>
long findCodeScan(const unsigned char *scope, const unsigned char *code, char *result);

// The codes of a scope, each its 8 raw bytes (up to a zero byte, the code's
// text), in list order. Owns its storage.
class CodeTable {
public:
    CodeTable() = default;
    ~CodeTable();
    CodeTable(const CodeTable &) = delete;
    CodeTable &operator=(const CodeTable &) = delete;

    long count() const { return count_; }
    const unsigned char *code(long index) const { return codes_ + index * kCodeBytes; }
    const unsigned char *codes() const { return codes_; }

private:
    template <std::size_t codeOffset>
    friend long collectCodesScan(const unsigned char *scope, CodeTable *table);
    unsigned char *codes_ = nullptr;
    long count_ = 0;
};

// Keeps the field at codeOffset of every record in the scope; answers the
// count or kListUnreadable. Defined for the two codes' offsets.
template <std::size_t codeOffset>
long collectCodesScan(const unsigned char *scope, CodeTable *table);

// What resolveEntry answers from: the entry's name text (up to 255 bytes and
// a zero; empty for a kind-6 entry) and its entryId (8 bytes and a zero).
struct EntryFound {
    char nameText[256];
    char entryId[kCodeBytes + 1];
};

// The entry a name key (21 bytes) and an id key (8 bytes) designate, by the
// same rules as the library and its identifier prefilter, ending with
// GetCurrentId when nothing matched.
long resolveEntryScan(const unsigned char *name, const unsigned char *id, EntryFound *found);

// The client alone: open the list, fetch every record, close it; nothing is
// compared. Answers the count, or kListUnreadable.
long walkMappingList();
long walkEntryList(bool askCurrentId);  // then GetCurrentId, as a resolveEntry miss does

}  // namespace benchfloor

#endif
