// The directory file as the stand-in DirectoryClient serves it: read whole,
// never half-written, parsed once per version, and handed out as a snapshot
// that lists keep for as long as they are open.
#ifndef DIRBRIDGE_STANDIN_DIRECTORY_SOURCE_H
#define DIRBRIDGE_STANDIN_DIRECTORY_SOURCE_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "directory.h"

namespace standin {

// A directory file holds at most this many bytes: far more than a file of
// 65 535 mapping records and 65 535 entries, every field as exact bytes,
// and little enough that a wrong file is refused before it is read.
constexpr std::uint64_t kMaxDirectoryFileBytes = 128ull << 20;  // 128 MiB

// A settled version is served at most this long without a look at its
// content: the first open after that reads the file again and compares its
// hash, so that a change that no stat shows (a write through a shared mapping
// of the file, a rewrite on Windows that sets its write time back) is served
// at most this long after it was made.
constexpr std::chrono::milliseconds kConfirmationInterval{1000};

// One version of the file as parsed: the directory, never changed once
// loaded, and the client's state that lasts as long as that version. In
// cache lines of its own: every open and close writes the count of its
// owners, which make_shared puts just before it, and every next reads it.
struct alignas(64) LoadedDirectory {
    Directory directory;
    std::atomic<bool> initialized{false};
    // The one position of each kind's lists when the file asks them to share it.
    std::atomic<unsigned long> sharedMappingPosition{0}, sharedEntryPosition{0};
};

// A time of a file, as its file system's clock stamped it.
struct FileTime {
    long long seconds = 0;
    long nanoseconds = 0;

    bool operator==(const FileTime &other) const {
        return seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
    bool operator<(const FileTime &other) const {
        return seconds < other.seconds || (seconds == other.seconds && nanoseconds < other.nanoseconds);
    }
    FileTime plus(long long addedNanoseconds) const {
        const long long total = nanoseconds + addedNanoseconds;
        return {seconds + total / 1000000000, static_cast<long>(total % 1000000000)};
    }
};

// Whether a file read at `readAt`, with these last modification and change
// times, may still change without either time changing: one of them lies
// within a tick of its clock of `readAt`, so a write just after the read may
// carry the same times (the "racily clean" case of git's index). Its content
// is then checked again at later opens.
bool mayChangeUnseen(const FileTime &modified, const FileTime &changed, const FileTime &readAt);

// The directory that DIRECTORY_CLIENT_DATA names, as the file now stands, or
// null when it does not read. Each call costs one stat of the file, and a read
// and hash of it only while the file changed too recently for its times to
// tell a later change apart, and once per kConfirmationInterval. A file's
// fault goes to stderr once per version, as one line:
// "DirectoryClient stand-in: FILE: fault".
std::shared_ptr<LoadedDirectory> currentDirectory();

// Reads the file at `path` as currentDirectory() does and parses it. On
// failure answers false with one line in `error`: the file, the place in it
// and the fault.
bool loadDirectoryFile(const std::string &path, Directory *directory, std::string *error);

// For tests, on the copy of this code that the test links (the stand-in
// library keeps one of its own, which these never reach):
// - the source's clocks run `by` further ahead from now on;
void moveClocksOnForTests(std::chrono::nanoseconds by);
// - each open that goes on to read the file calls `hook` (null: none) just
//   before it waits its turn to read;
void setBeforeReadHookForTests(void (*hook)());
// - while `fails` (null: none) answers true, the memory of a version being
//   loaded cannot be had: the load throws std::bad_alloc.
void setAllocationFailureForTests(bool (*fails)());

}  // namespace standin

#endif
