/*
 * Walks the client's two lists through one table of operations per kind, so that the same open,
 * next and whole-list read serve both. readList opens a list, copies as many records as the open
 * counted and closes the handle, passing one status block through the whole sequence. The
 * returnCodes go into outcome structs, and the describe functions later turn those into report
 * text without calling the client. No operation pointer is tested before use, so the table of
 * client operations must be bound first.
 */
#include "client_lists.h"

#include "record_fields.h"

namespace dirtools {
namespace {

const ListOperations kMappingOperations = {
    "OpenMappingList",
    "NextMapping",
    "CloseMappingList",
    kMappingRecordSize,
    [](const ClientOperations &client, ListHandle *handle, ListCount *count, StatusBlock *status) {
        // This open alone takes a selector; supplying it here lets both lists share one open
        // signature.
        client.openMappingList(dirbridge::kMappingSelector, handle, count, status);
    },
    [](const ClientOperations &client, ListHandle handle, const unsigned char **record, StatusBlock *status) {
        client.nextMapping(handle, record, status);
    },
    [](const ClientOperations &client, ListHandle handle, StatusBlock *status) {
        client.closeMappingList(handle, status);
    },
};

const ListOperations kEntryOperations = {
    "OpenEntryList",
    "NextEntry",
    "CloseEntryList",
    kEntryRecordSize,
    [](const ClientOperations &client, ListHandle *handle, ListCount *count, StatusBlock *status) {
        client.openEntryList(handle, count, status);
    },
    [](const ClientOperations &client, ListHandle handle, const unsigned char **record, StatusBlock *status) {
        client.nextEntry(handle, record, status);
    },
    [](const ClientOperations &client, ListHandle handle, StatusBlock *status) {
        client.closeEntryList(handle, status);
    },
};

}  // namespace

const ListOperations &operationsOf(ListKind kind) {
    return kind == ListKind::Mapping ? kMappingOperations : kEntryOperations;
}

OpenOutcome openList(const ClientOperations &client, ListKind kind, StatusBlock *status) {
    const ListOperations &operations = operationsOf(kind);
    OpenOutcome outcome;
    // Captures by reference, so a second open after InitializeClient writes into the same handle
    // and count as the first.
    const auto open = [&] { operations.open(client, &outcome.handle, &outcome.count, status); };
    if (kind == ListKind::Entry) {
        // Assigns the base part alone: the handle and count, which the open has already written
        // into the derived part, stay as they are.
        static_cast<dirbridge::InitializingOpen &>(outcome) = dirbridge::openInitializingOnce(
            status, open, [&] { client.initializeClient(nullptr, nullptr, nullptr, status); });
    } else {
        // No retry here, so both codes are the same: opened() reads returnCode while describeOpen
        // starts from firstReturnCode.
        outcome.firstReturnCode = outcome.returnCode = dirbridge::returnCodeOfCall(status, open);
    }
    return outcome;
}

NextOutcome nextRecord(const ClientOperations &client, ListKind kind, ListHandle handle,
                       const unsigned char **record, StatusBlock *status) {
    NextOutcome outcome;
    outcome.returnCode =
        dirbridge::returnCodeOfCall(status, [&] { operationsOf(kind).next(client, handle, record, status); });
    outcome.record = *record;
    return outcome;
}

ListRead readList(const ClientOperations &client, ListKind kind, bool probePastCount) {
    const ListOperations &operations = operationsOf(kind);
    ListRead read;
    read.kind = kind;
    StatusBlock status{};
    read.open = openList(client, kind, &status);
    if (!read.opened()) return read;
    read.records.reserve(read.open.count);
    // A list that opens with count 0 skips the loop and stays complete, with no records.
    read.complete = true;
    // Shared by all the nexts of the loop: a client that sets it once and refills the record in
    // place still reads as handing out records, while returnCode 0 with the pointer still null
    // ends the read.
    const unsigned char *record = nullptr;
    for (unsigned position = 0; position < read.open.count; ++position) {
        const NextOutcome next = nextRecord(client, kind, read.open.handle, &record, &status);
        if (!next.handedOutRecord()) {
            read.complete = false;
            read.failedNext = next;
            break;
        }
        // Copied before the next call, which may overwrite the same memory; recordSize bytes must
        // be readable at the pointer.
        read.records.emplace_back(next.record, next.record + operations.recordSize);
    }
    // Probed only after a whole read, so that the extra next really is the one past the end: with
    // count 3, the fourth.
    if (read.complete && probePastCount) {
        // A pointer of its own, null: a success past the count counts as a
        // record only when the client sets the pointer.
        read.probedPastCount = true;
        const unsigned char *past = nullptr;
        read.pastCount = nextRecord(client, kind, read.open.handle, &past, &status);
    }
    // Reached after a failed next as well, so a list that opened is closed on either path.
    read.closeReturnCode =
        dirbridge::returnCodeOfCall(&status, [&] { operations.close(client, read.open.handle, &status); });
    return read;
}

std::string describeOpen(const OpenOutcome &open) {
    std::string text = "returnCode " + std::to_string(open.firstReturnCode);
    if (open.initialized) {
        text += ", InitializeClient returnCode " + std::to_string(open.initializeReturnCode) + ", then returnCode " +
                std::to_string(open.returnCode);
    }
    return text;
}

// Empty for a complete read. The open is tested first because a list that never opened is not
// complete either. A mapping list of 5 whose fourth next fails holds 3 records and gives
// "NextMapping at position 3 of 5".
std::string describeReadFailure(const ListRead &read) {
    const ListOperations &operations = operationsOf(read.kind);
    if (!read.opened()) return std::string(operations.openName) + " failed: " + describeOpen(read.open);
    if (read.complete) return std::string();
    const std::string place = std::string(operations.nextName) + " at position " +
                              std::to_string(read.records.size()) + " of " + std::to_string(read.open.count);
    if (read.failedNext.returnCode != 0) {
        return place + " failed: returnCode " + std::to_string(read.failedNext.returnCode);
    }
    return place + " answered returnCode 0 but set no record pointer";
}

}  // namespace dirtools
