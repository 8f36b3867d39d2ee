#include "directory_dump.h"

#include <cstring>

namespace dirtools {
namespace {

bool readOnce(DirectorySnapshot *snapshot, std::string *failure) {
    ListRead mappings = readList(ListKind::Mapping, false);
    if (!mappings.complete) {
        *failure = describeReadFailure(mappings);
        return false;
    }
    ListRead entries = readList(ListKind::Entry, false);
    if (!entries.complete) {
        *failure = describeReadFailure(entries);
        return false;
    }
    snapshot->mappingRecords = std::move(mappings.records);
    snapshot->entryRecords = std::move(entries.records);
    snapshot->needsInitialize = entries.open.initialized;
    StatusBlock status{};
    char buffer[kCurrentIdBufferSize] = {};  // as entry resolution passes it
    GetCurrentId(buffer, &status);
    snapshot->currentIdReturnCode = returnCodeOf(status);
    std::memcpy(snapshot->currentId, buffer, sizeof snapshot->currentId);
    return true;
}

}  // namespace

bool readDirectory(DirectorySnapshot *snapshot, std::string *failure) {
    DirectorySnapshot first, second;
    if (!readOnce(&first, failure) || !readOnce(&second, failure)) return false;
    // The first pass initialised the client, so the second needs no InitializeClient.
    second.needsInitialize = first.needsInitialize;
    if (directoryFileText(first) != directoryFileText(second)) {
        *failure = "the directory changed during the dump";
        return false;
    }
    *snapshot = std::move(first);
    return true;
}

}  // namespace dirtools
