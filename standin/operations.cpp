// The stand-in DirectoryClient's operations, the only functions it exports
// (exports.map): it serves the code mapping list and the directory entry list
// from the directory file that DIRECTORY_CLIENT_DATA names, read at the first
// open and again whenever it changes. Each operation runs inside `guarded`,
// so that no C++ exception reaches a caller that cannot take one.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "client_style.h"
#include "directory_client.h"
#include "directory_source.h"
#include "message_line.h"
#include "record_fields.h"
#include "list_table.h"
#include "return_codes.h"
#include "test_probe.h"

namespace standin {
namespace {

// Guards lastFault, which internalFault alone reads and writes. It stays held while the line is
// printed, so two threads that hit the same fault at once print it once.
std::mutex faultMutex;
std::string lastFault;

// A fault of the stand-in's own (memory, a thread resource): answered as a
// directory that does not read, with one line on stderr when it differs from
// the last.
int internalFault(StatusBlock *status, const char *what) noexcept {
    // Taking the lock, copying the text and building the line can all throw, and this function is
    // noexcept, so the handler falls back to a fixed text that needs no string.
    try {
        std::lock_guard<std::mutex> lock(faultMutex);
        // Only the immediately preceding fault is remembered: A, A, B gives two lines, while A, B,
        // A gives three.
        if (lastFault != what) {
            lastFault = what;
            reportLine(std::string("internal fault: ") + what);
        }
    } catch (...) {
        std::fputs("DirectoryClient stand-in: internal fault\n", stderr);
    }
    if (status) setReturnCode(status, kDirectoryUnavailable);
    return kDirectoryUnavailable;
}

// Passes the operation's own result through unchanged. The text from what() is only borrowed for
// the length of the handler, so internalFault has to copy it before returning.
template <typename Operation>
int guarded(StatusBlock *status, Operation operation) noexcept {
    try {
        return operation();
    } catch (const std::exception &fault) {
        return internalFault(status, fault.what());
    } catch (...) {
        return internalFault(status, "an exception of unknown type");
    }
}

}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

int DIRECTORY_CLIENT_CALL OpenMappingList(const void *selector, std::uint16_t *handle, std::uint16_t *count,
                                          StatusBlock *status) {
    return guarded(status, [&]() -> int {
        // Tested before the directory is looked up, so a wrong selector answers 101 even when no
        // directory reads. The comparison reads the full size of kMappingSelector, so a non-null
        // selector must point to at least that many bytes.
        if (!selector || std::memcmp(selector, dirbridge::kMappingSelector, sizeof dirbridge::kMappingSelector) != 0) {
            setReturnCode(status, kUnknownSelector);
            return kUnknownSelector;
        }
        std::shared_ptr<LoadedDirectory> source = currentDirectory();
        if (!source) return unavailable(status);
        // Bound before source is moved from, since arguments are evaluated in no fixed order. The
        // reference stays good because the moved pointer keeps the same LoadedDirectory alive.
        const RecordList &list = source->directory.mappingList;
        return openList(ListKind::Mapping, std::move(source), list, handle, count, status);
    });
}

// Works from the version held in the handle's slot and never calls currentDirectory, so a changed
// file does not disturb a list being read. An entry list's handle answers 103 here.
int DIRECTORY_CLIENT_CALL NextMapping(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    return guarded(status, [&]() -> int { return nextRecord(ListKind::Mapping, handle, record, status); });
}

// The slot is freed even when the list's closeReturnCode is nonzero, so a caller must not retry
// the close on such a code.
int DIRECTORY_CLIENT_CALL CloseMappingList(std::uint16_t handle, StatusBlock *status) {
    return guarded(status, [&]() -> int { return closeList(ListKind::Mapping, handle, status); });
}

int DIRECTORY_CLIENT_CALL OpenEntryList(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    return guarded(status, [&]() -> int {
        std::shared_ptr<LoadedDirectory> source = currentDirectory();
        if (!source) return unavailable(status);
        const Directory &directory = source->directory;
        // The flag belongs to this version of the file: once a changed file is loaded it starts
        // false again, and InitializeClient must be called anew.
        const bool initializeRan = source->initialized.load();
        // With needsInitialize set, the open passes only if InitializeClient ran and
        // initializeHelps is set; having run without helping is still refused, with a code that
        // may differ.
        if (directory.needsInitialize && !(initializeRan && directory.initializeHelps)) {
            return report(directory.clientStyle, status,
                          uninitializedReturnCode(directory.clientStyle, initializeRan));
        }
        return openList(ListKind::Entry, std::move(source), directory.entryList, handle, count, status);
    });
}

int DIRECTORY_CLIENT_CALL NextEntry(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    return guarded(status, [&]() -> int { return nextRecord(ListKind::Entry, handle, record, status); });
}

int DIRECTORY_CLIENT_CALL CloseEntryList(std::uint16_t handle, StatusBlock *status) {
    return guarded(status, [&]() -> int { return closeList(ListKind::Entry, handle, status); });
}

int DIRECTORY_CLIENT_CALL GetCurrentId(char *buffer12, StatusBlock *status) {
    return guarded(status, [&]() -> int {
        const std::shared_ptr<LoadedDirectory> source = currentDirectory();
        if (!source) return unavailable(status);
        const Directory &directory = source->directory;
        // A configured code wins even when an id exists: 7 with an id gives 7, 0 with an id gives
        // 0, and 0 without one gives 105.
        const std::int32_t code = directory.currentIdReturnCode != 0 ? directory.currentIdReturnCode
                                  : directory.hasCurrentId          ? 0
                                                                    : kNoCurrentId;
        // Runs on failure too, with currentIdBytesOnFailure as the length, so a caller cannot
        // assume that a failed call left the buffer untouched.
        fillCurrentId(buffer12, directory.currentId,
                      code == 0 ? kCurrentIdBufferSize : directory.currentIdBytesOnFailure);
        return report(directory.clientStyle, status, code);
    });
}

int DIRECTORY_CLIENT_CALL InitializeClient(void *, void *, void *, StatusBlock *status) {
    return guarded(status, [&]() -> int {
        const std::shared_ptr<LoadedDirectory> source = currentDirectory();
        if (!source) return unavailable(status);
        // Set on the shared version, so it counts for every thread using it, and set before the
        // code is chosen, so a nonzero answer does not undo it.
        source->initialized.store(true);  // OpenEntryList decides whether that helped
        const ClientStyle style = source->directory.clientStyle;
        return report(style, status, initializeReturnCode(style));
    });
}

// Needs no guard, as it only loads atomics. Slots being taken or freed at that moment are not
// counted.
int DIRECTORY_CLIENT_CALL StandInOpenListCount(void) { return openListCount(); }

}  // extern "C"
