// A native program for deterministic instruction counts: one miss scan of the
// mapping list and one of the entry list, each by the library's own query
// code and by the floor, against the stand-in and the directory file that
// DIRECTORY_CLIENT_DATA names. tools/bench runs it under
// valgrind --tool=callgrind, collecting only inside the measured* functions
// and, there, not inside the client's operations that a scan makes once (an
// open may be the one at which the stand-in reads and hashes its file again)
// or, for the scans' own counts, inside any client operation.
// Run alone it checks that library and floor agree and prints the counts of
// records scanned.
#include <cstdio>

#include "directory_client.h"
#include "entry_resolution.h"
#include "floor_scans.h"
#include "mapping_queries.h"
#include "native_frame.h"

using namespace dirbridge;

namespace {

// The scope of every generated record, and keys that no generated record
// holds, so that each scan reads the whole list.
const char kScope[] = "SCOPE1";
const char kMissingCode[] = "NOWHERE";
const char kMissingName[] = "NOBODY";
const char kMissingId[] = "E9999999";

struct Keys {
    CodeKey scope, code, id;
    NameKey name;
};

// Each kept out of line, by name, for callgrind's --toggle-collect.
extern "C" __attribute__((noinline)) bool measuredLibraryLookupScan(const Keys &keys) {
    CodeField found;
    return findFirstCode(keys.scope, keys.code, &found);
}

extern "C" __attribute__((noinline)) long measuredFloorLookupScan(const Keys &keys) {
    return benchfloor::findCodeScan<kSecondCodeOffset, kFirstCodeOffset>(keys.scope.bytes, keys.code.bytes, nullptr);
}

extern "C" __attribute__((noinline)) ResolveOutcome measuredLibraryEntryScan(const Keys &keys) {
    EntryAnswer answer;
    resolveEntry(keys.name, keys.id, &answer);
    return answer.outcome;
}

extern "C" __attribute__((noinline)) long measuredFloorEntryScan(const Keys &keys) {
    return benchfloor::resolveEntryScan(keys.name.bytes, keys.id.bytes, nullptr);
}

long mappingCount() {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    OpenMappingList(kMappingSelector, &handle, &count, &status);
    if (returnCodeOf(status) != 0) return -1;
    CloseMappingList(handle, &status);
    return count;
}

long entryCount() {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    OpenEntryList(&handle, &count, &status);
    if (returnCodeOf(status) != 0) return -1;
    CloseEntryList(handle, &status);
    return count;
}

}  // namespace

int main() {
    Keys keys;
    padKey(kScope, &keys.scope);
    padKey(kMissingCode, &keys.code);
    padKey(kMissingName, &keys.name);
    padKey(kMissingId, &keys.id);

    // First unmeasured, by the same calls: the stand-in reads its file and
    // the dynamic linker binds every operation.
    CodeField found;
    EntryAnswer answer;
    findFirstCode(keys.scope, keys.code, &found);
    benchfloor::findCodeScan<kSecondCodeOffset, kFirstCodeOffset>(keys.scope.bytes, keys.code.bytes, nullptr);
    resolveEntry(keys.name, keys.id, &answer);
    benchfloor::resolveEntryScan(keys.name.bytes, keys.id.bytes, nullptr);

    const bool allMissed = !measuredLibraryLookupScan(keys) &&
                           measuredFloorLookupScan(keys) == benchfloor::kNotFound &&
                           measuredLibraryEntryScan(keys) == ResolveOutcome::NoMatch &&
                           measuredFloorEntryScan(keys) == benchfloor::kNotFound;
    if (!allMissed) {
        std::fprintf(stderr, "scan_instructions: the library and the floor do not both miss\n");
        return 1;
    }
    const long mappings = mappingCount();
    const long entries = entryCount();
    std::printf("mapping records %ld\nentry records %ld\n", mappings, entries);
    return mappings < 0 || entries < 0 ? 1 : 0;
}
