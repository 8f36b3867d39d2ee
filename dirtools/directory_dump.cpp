/*
 * Takes a snapshot of a client by reading both lists and then the current identifier, and does so
 * twice. The caller's snapshot is filled only when both passes are complete and give the same
 * directory text; otherwise it stays as it was and failure holds the reason.
 */
#include "directory_dump.h"

#include <cstring>

namespace dirtools {
namespace {

bool readOnce(const ClientOperations &client, DirectorySnapshot *snapshot, std::string *failure) {
    ListRead mappings = readList(client, ListKind::Mapping, false);
    if (!mappings.complete) {
        *failure = describeReadFailure(mappings);
        return false;
    }
    ListRead entries = readList(client, ListKind::Entry, false);
    if (!entries.complete) {
        *failure = describeReadFailure(entries);
        return false;
    }
    snapshot->mappingRecords = std::move(mappings.records);
    snapshot->entryRecords = std::move(entries.records);
    snapshot->needsInitialize = entries.open.initialized;
    StatusBlock status{};
    char buffer[kCurrentIdBufferSize] = {};  // as entry resolution passes it
    // The code is kept rather than tested, so an error here still counts as a complete pass.
    snapshot->currentIdReturnCode =
        dirbridge::returnCodeOfCall(&status, [&] { client.getCurrentId(buffer, &status); });
    std::memcpy(snapshot->currentId, buffer, sizeof snapshot->currentId);
    return true;
}

}  // namespace

bool readDirectory(const ClientOperations &client, DirectorySnapshot *snapshot, std::string *failure) {
    DirectorySnapshot first, second;
    if (!readOnce(client, &first, failure) || !readOnce(client, &second, failure)) return false;
    // The first pass initialised the client, so the second needs no InitializeClient.
    second.needsInitialize = first.needsInitialize;
    // Compared in the default Fields form, so record bytes that lie in no field do not count as a
    // change.
    if (directoryFileText(first) != directoryFileText(second)) {
        *failure = "the directory changed during the dump";
        return false;
    }
    *snapshot = std::move(first);
    return true;
}

}  // namespace dirtools
