/*
 * Plays the directory client from a single process-wide state: serve() installs a directory, the C
 * operations hand its records and return codes to the library, and finish() checks that nothing
 * was left open or held. The operations on both lists go through the shared open, next and close,
 * which pick their list by kind and stop the program on a call out of order. Scratch storage is
 * counted in the same state, so one finish() covers lists and memory alike.
 */
#include "fuzz_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "directory_client.h"
#include "scratch.h"

namespace fuzzclient {
namespace {

struct OpenList {
    bool open = false;
    ListHandle handle = 0;
    std::size_t position = 0;
    std::unique_ptr<unsigned char[]> handedOut;  // the record the last next gave, or a decoy
};

struct State {
    Directory directory;
    Calls calls;
    OpenList lists[2];
    // Not reset by serve(), so a handle kept from an earlier list does not match the one now open,
    // until the counter wraps.
    ListHandle lastHandle = 0;
    long scratchHeld = 0;
};

State &state() {
    static State instance;
    return instance;
}

[[noreturn]] void protocolBroken(const char *what) {
    std::fprintf(stderr, "fuzz client: the library broke the client's protocol: %s\n", what);
    std::abort();
}

ListData &dataOf(ListKind kind) { return kind == Mappings ? state().directory.mappings : state().directory.entries; }

std::unique_ptr<unsigned char[]> copyOf(const std::string &bytes) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

void open(ListKind kind, std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    OpenList &list = state().lists[kind];
    const ListData &data = dataOf(kind);
    // The count before this open picks its code: with openCodes {5, 0} the first open fails with
    // 5, the second succeeds, and so does every later one.
    const std::size_t attempt = static_cast<std::size_t>(state().calls.opens[kind]++);
    if (list.open) protocolBroken("a list opened again before its close");
    const std::int32_t code = attempt < data.openCodes.size() ? data.openCodes[attempt] : 0;
    setReturnCode(status, code);
    if (code != 0) {
        *handle = 0xFFFF;  // meaningless after a failed open
        *count = 0xFFFF;
        return;
    }
    // Set only on success: a failed open leaves nothing to close and may be tried again.
    list.open = true;
    list.position = 0;
    list.handle = ++state().lastHandle;
    // Zero is skipped when the counter wraps, so an open list never has handle 0.
    if (list.handle == 0) list.handle = ++state().lastHandle;
    *handle = list.handle;
    *count = static_cast<std::uint16_t>(data.records.size());
}

void next(ListKind kind, std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    OpenList &list = state().lists[kind];
    const ListData &data = dataOf(kind);
    ++state().calls.nexts[kind];
    if (!list.open || handle != list.handle) protocolBroken("a next on a list that is not open");
    if (list.position >= data.records.size()) protocolBroken("more nexts than the list's count");
    // The position moves on even when this next fails, so a failed next uses up one of the list's
    // count.
    const std::size_t position = list.position++;
    list.handedOut.reset();  // the previous record is no longer valid
    // The default failNextAt of -1 matches no position, so no next fails.
    if (static_cast<long>(position) == data.failNextAt) {
        setReturnCode(status, data.nextFailureCode);
        if (data.decoy == Decoy::Tiny) list.handedOut = copyOf("D");
        if (data.decoy == Decoy::NextRecord) list.handedOut = copyOf(data.records[position]);
        // With Decoy::None the caller's pointer keeps its old value, which may be the record just
        // freed; a library that reads it after a failure is caught.
        if (list.handedOut) *record = list.handedOut.get();
        return;
    }
    list.handedOut = copyOf(data.records[position]);
    *record = list.handedOut.get();
    setReturnCode(status, 0);
}

void close(ListKind kind, std::uint16_t handle, StatusBlock *status) {
    OpenList &list = state().lists[kind];
    ++state().calls.closes[kind];
    if (!list.open || handle != list.handle) protocolBroken("a close of a list that is not open");
    // The list counts as closed whatever closeCode says, so a second close after a failing one
    // stops the program.
    list.open = false;
    list.handedOut.reset();
    setReturnCode(status, state().directory.closeCode);
}

}  // namespace

// Replaces the directory and the counts only; open lists and held scratch storage carry over, so
// finish() belongs after each input's calls.
void serve(const Directory &directory) {
    state().directory = directory;
    state().calls = Calls();
}

const Calls &calls() { return state().calls; }

void finish() {
    for (OpenList &list : state().lists) {
        if (list.open) protocolBroken("a list left open");
        list.handedOut.reset();
    }
    if (state().scratchHeld != 0) protocolBroken("scratch storage not released");
}

}  // namespace fuzzclient

using fuzzclient::Entries;
using fuzzclient::Mappings;

extern "C" {

int OpenMappingList(const void *selector, std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    // Only the selector's presence is checked, not what it points to.
    if (!selector) fuzzclient::protocolBroken("no selector");
    fuzzclient::open(Mappings, handle, count, status);
    // The return value is 0 even when the open failed; the outcome is in the status block alone,
    // as for the other operations here.
    return 0;
}

int NextMapping(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    fuzzclient::next(Mappings, handle, record, status);
    return 0;
}

int CloseMappingList(std::uint16_t handle, StatusBlock *status) {
    fuzzclient::close(Mappings, handle, status);
    return 0;
}

int OpenEntryList(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    fuzzclient::open(Entries, handle, count, status);
    return 0;
}

int NextEntry(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    fuzzclient::next(Entries, handle, record, status);
    return 0;
}

int CloseEntryList(std::uint16_t handle, StatusBlock *status) {
    fuzzclient::close(Entries, handle, status);
    return 0;
}

int GetCurrentId(char *buffer12, StatusBlock *status) {
    const fuzzclient::Directory &directory = fuzzclient::state().directory;
    ++fuzzclient::state().calls.currentIds;
    if (directory.currentIdCode == 0 || directory.currentIdFillsOnFailure) {
        // Copies a fixed length, so currentIdBuffer must hold at least kCurrentIdBufferSize bytes.
        std::memcpy(buffer12, directory.currentIdBuffer.data(), kCurrentIdBufferSize);
    }
    setReturnCode(status, directory.currentIdCode);
    return 0;
}

int InitializeClient(void *first, void *second, void *third, StatusBlock *status) {
    if (first || second || third) fuzzclient::protocolBroken("InitializeClient with arguments that are not null");
    ++fuzzclient::state().calls.initializes;
    setReturnCode(status, fuzzclient::state().directory.initializeCode);
    return 0;
}

}  // extern "C"

namespace dirbridge {

void *allocateScratch(std::size_t bytes) {
    // A refused request is not counted, since the caller has nothing to release.
    if (fuzzclient::state().directory.scratchFails) return nullptr;
    ++fuzzclient::state().scratchHeld;
    return std::malloc(bytes);
}

void releaseScratch(void *storage) {
    // Releasing null is allowed and leaves the count alone, which matches a refused allocation.
    if (storage) --fuzzclient::state().scratchHeld;
    std::free(storage);
}

}  // namespace dirbridge
