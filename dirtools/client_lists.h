// DirectoryClient's two lists as the tools walk them: each operation with the
// name a report gives it, the entry list's open with the one InitializeClient
// retry that entry resolution makes, and whole-list reads that keep every
// returnCode instead of stopping at the first surprise.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_LISTS_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_LISTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client_operations.h"
#include "directory_client.h"
#include "status_protocol.h"

namespace dirtools {

enum class ListKind { Mapping, Entry };

struct ListOperations {
    const char *openName;
    const char *nextName;
    const char *closeName;
    std::size_t recordSize;  // the bytes of a record that the library may read
    void (*open)(const ClientOperations &client, ListHandle *handle, ListCount *count, StatusBlock *status);
    void (*next)(const ClientOperations &client, ListHandle handle, const unsigned char **record, StatusBlock *status);
    void (*close)(const ClientOperations &client, ListHandle handle, StatusBlock *status);
};

const ListOperations &operationsOf(ListKind kind);

// The returnCodes of the open (and, for the entry list, of its one
// InitializeClient retry), with the handle and count it gave.
struct OpenOutcome : dirbridge::InitializingOpen {
    ListHandle handle = 0;
    ListCount count = 0;
};

// Opens a list; the entry list once more after InitializeClient when the
// first open answers -1445, as entry resolution does.
OpenOutcome openList(const ClientOperations &client, ListKind kind, StatusBlock *status);

struct NextOutcome {
    std::int32_t returnCode = 0;
    const unsigned char *record = nullptr;  // null when the client set no pointer

    bool handedOutRecord() const { return returnCode == 0 && record != nullptr; }
};

// One next, given the list's record pointer: as the library does, a caller
// keeps one pointer per list, null when the list opens, and does not clear it
// before a next (a client may write it once and refill its record in
// place). The outcome holds the pointer as
// the next left it.
NextOutcome nextRecord(const ClientOperations &client, ListKind kind, ListHandle handle,
                       const unsigned char **record, StatusBlock *status);

using Record = std::vector<unsigned char>;

struct ListRead {
    ListKind kind = ListKind::Mapping;
    OpenOutcome open;
    std::vector<Record> records;  // copies, in list order, until the first failed next
    bool complete = false;        // opened, and each of the count nexts handed out a record
    NextOutcome failedNext;       // when opened but not complete: the next at records.size()
    bool probedPastCount = false;
    NextOutcome pastCount;        // one next past the count, when probed, with a pointer of its own set to null
    std::int32_t closeReturnCode = 0;

    bool opened() const { return open.returnCode == 0; }
};

// Opens the list, fetches its count records (and, with probePastCount, one
// more), and closes it when it opened.
ListRead readList(const ClientOperations &client, ListKind kind, bool probePastCount);

// One line on an open that failed or a list that did not read whole: the
// operation, the position (0 for the first record) and the returnCode.
std::string describeReadFailure(const ListRead &read);

// "returnCode -1445, InitializeClient returnCode 0, then returnCode 0"
std::string describeOpen(const OpenOutcome &open);

}  // namespace dirtools

#endif
