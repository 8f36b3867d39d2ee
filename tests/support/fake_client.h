// An in-process DirectoryClient for the native tests: serves records the test
// sets up, counts every call and fails where the test asks, in either of the
// stand-in's client styles (standin/client_style.h).
#ifndef DIRBRIDGE_TESTS_FAKE_CLIENT_H
#define DIRBRIDGE_TESTS_FAKE_CLIENT_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client_style.h"

namespace fake {

using Record = std::vector<unsigned char>;  // each its own allocation of the record's exact size

// When a successful next writes the record pointer.
enum class RecordPointer {
    EveryNext,     // to the record handed out (untidy: the list's record buffer)
    FirstNextOnly, // at the list's first next only: every record is filled into the list's
                   // one record buffer, in place, and the pointer stays where it was
    Never,         // a success that hands out no record
};

struct FakeList {
    std::vector<Record> records;
    std::vector<std::int32_t> openCodes;  // returnCode of the 1st, 2nd, ... open; 0 past the end
    long failNextAt = -1;                 // this next (0 for the first) fails...
    std::int32_t nextFailureCode = 77;
    Record decoy;                         // ...and sets the pointer to this record all the same
                                          // (if empty: untidy, to the poisoned record buffer; tidy, not at all)
    std::int32_t closeCode = 0;           // the close answers this; the list is closed all the same
    RecordPointer recordPointer = RecordPointer::EveryNext;
    // The untidy style's: every record of the list is handed out of it.
    std::vector<unsigned char> recordBuffer = std::vector<unsigned char>(standin::kRecordBufferSize);
    // Counted:
    int opens = 0, nexts = 0, closes = 0;
    // The record pointer as each next of the last open list found it, and as
    // it left it.
    std::vector<const unsigned char *> pointersOnEntry, pointersOnExit;
    int closesOfUnopened = 0;  // a close with no successful open before it
    bool isOpen = false;
};

struct FakeClient {
    standin::ClientStyle style = standin::ClientStyle::Tidy;
    FakeList mappings;
    FakeList entries;
    std::string lastSelector;
    std::string currentId = "        ";  // 8 bytes
    std::int32_t currentIdCode = 0;      // nonzero: GetCurrentId fails...
    std::size_t currentIdBytesOnFailure = 0;  // ...after filling this many bytes of the buffer
    std::string currentIdTail;                // a success writes these (4) bytes after the identifier
    int initializes = 0, currentIdCalls = 0;
    std::vector<std::array<const void *, 3>> initializeArguments;  // of each InitializeClient
    std::vector<std::string> calls;  // every operation, in order
};

FakeClient &client();
void reset();

// A text blank-filled to `width`, or cut to it.
std::string blankFilled(const std::string &text, std::size_t width);

Record mappingRecord(const std::string &first, const std::string &second, const std::string &scope);

struct EntryFields {
    std::string entryId = "";
    unsigned char entryKind = 0;
    std::string entryName = "";  // blank-filled to 21 when shorter; up to 255 bytes
    std::string kind6Id = "";
    std::string overrideName = "";
    std::string overrideId = "";
};
Record entryRecord(const EntryFields &fields);

// Writes raw bytes (zeros included) into a record.
void putBytes(Record *record, std::size_t offset, const std::string &bytes);

}  // namespace fake

// The scratch allocator the queries use, made to fail on demand.
namespace fake {
struct FakeScratch {
    bool fail = false;
    int allocations = 0, releases = 0;
};
FakeScratch &scratch();
}  // namespace fake

#endif
