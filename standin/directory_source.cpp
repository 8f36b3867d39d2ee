#include "directory_source.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

// xxHash compiled in (XXH_INLINE_ALL): nothing to link, on any target.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "directory_json.h"
#include "message_line.h"

namespace standin {
namespace {

#ifndef _WIN32
// A file's size and inode number as the file system gives them, on 32-bit
// Linux too (large-file stat, _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "64-bit sizes and inode numbers");
#endif

// What one stat of the file tells: a change of content shows here, except
// one within the same tick of the file system's clock as the last (see
// mayChangeUnseen).
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    FileTime modified, changed;  // changed: the inode's change time (creation time on Windows)

    bool operator==(const FileIdentity &other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// A time of whole seconds comes from a clock that keeps no finer ones (FAT
// keeps its write time in 2 s, beside finer other times); a finer one still
// stamps by a clock tick of some milliseconds.
constexpr long long kCoarseTickNanoseconds = 2000000000;
constexpr long long kFineTickNanoseconds = 50000000;

// The end of the tick that `time` was stamped in, at the latest.
FileTime endOfTick(const FileTime &time) {
    return time.plus(time.nanoseconds == 0 ? kCoarseTickNanoseconds : kFineTickNanoseconds);
}

// The test hooks (directory_source.h).
std::atomic<long long> clockOffsetNanoseconds{0};
std::atomic<void (*)()> beforeReadHook{nullptr};
std::atomic<bool (*)()> allocationFails{nullptr};

using SteadyTime = std::chrono::steady_clock::time_point;

SteadyTime steadyNow() {
    return std::chrono::steady_clock::now() + std::chrono::nanoseconds(clockOffsetNanoseconds.load());
}

// How long a reader waits for a writer's lock before it gives up this time.
constexpr auto kLockWait = std::chrono::seconds(2);
// Reads of a file that keeps changing under the reader before it gives up this time.
constexpr int kReadAttempts = 5;

struct FileRead {
    bool complete = false;   // `text` is the whole file, as `identity` describes it
    bool lasting = false;    // not complete, and reading again without a change cannot help
    bool hasIdentity = false;
    FileIdentity identity;
    FileTime readAt;         // when the read that gave `text` began
    std::string text;
    std::string fault;       // when not complete: why, as "cannot be read: ..."
};

std::string tooLarge(unsigned long long size) {
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxDirectoryFileBytes) +
           " a directory file may hold";
}

#ifdef _WIN32

FileTime fileTimeOf(const FILETIME &time) {
    const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return {static_cast<long long>(ticks / 10000000), static_cast<long>(ticks % 10000000) * 100};
}

FileTime now() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    return fileTimeOf(time).plus(clockOffsetNanoseconds.load());
}

// Windows has no inode change time; a file put in place by a rename has a
// creation time of its own.
FileIdentity identityOfPath(const std::string &path) {
    FileIdentity identity;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return identity;
    identity.exists = true;
    identity.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    identity.modified = fileTimeOf(data.ftLastWriteTime);
    identity.changed = fileTimeOf(data.ftCreationTime);
    return identity;
}

FileIdentity identityOfHandle(HANDLE file) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return identity;
    identity.exists = true;
    identity.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modified = fileTimeOf(info.ftLastWriteTime);
    identity.changed = fileTimeOf(info.ftCreationTime);
    return identity;
}

std::string windowsFault(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::strerror(ENOENT);
    return "Windows error " + std::to_string(error);
}

class OpenFile {
public:
    explicit OpenFile(const std::string &path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenFile() {
        if (locked_) {
            OVERLAPPED whole = {};
            UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &whole);
        }
        if (opened()) CloseHandle(handle_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }

    // A shared lock on the whole file, which a writer's exclusive LockFileEx excludes.
    bool tryLockShared() {
        OVERLAPPED whole = {};
        locked_ = LockFileEx(handle_, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) != 0;
        return locked_ || GetLastError() != ERROR_LOCK_VIOLATION;  // another fault: read unlocked
    }

    // Reads from the start into `text`, which has room for one byte past the
    // size the file had; false on a read fault.
    bool readFromStart(std::string *text, std::size_t *length) {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) return false;
        *length = 0;
        while (*length < text->size()) {
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text->size() - *length, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(handle_, &(*text)[*length], wanted, &got, nullptr)) return false;
            if (got == 0) break;
            *length += got;
        }
        return true;
    }

private:
    HANDLE handle_;
    bool locked_ = false;
};

#else

FileTime timeOf(const struct timespec &time) { return {static_cast<long long>(time.tv_sec), time.tv_nsec}; }

FileTime now() {
    struct timespec time;
    clock_gettime(CLOCK_REALTIME, &time);
    return timeOf(time).plus(clockOffsetNanoseconds.load());
}

FileIdentity identityOf(const struct stat &status) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = static_cast<unsigned long long>(status.st_size);
    identity.modified = timeOf(status.st_mtim);
    identity.changed = timeOf(status.st_ctim);
    return identity;
}

FileIdentity identityOfPath(const std::string &path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return FileIdentity();
    return identityOf(status);
}

class OpenFile {
public:
    // Without blocking: a FIFO in the file's place opens at once, and is refused.
    explicit OpenFile(const std::string &path)
        : descriptor_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (opened()) close(descriptor_);  // and with it the lock
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool opened() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // A shared lock on the whole file, which a writer's exclusive fcntl lock
    // (Java's FileChannel.lock takes one) excludes. An open file description
    // lock belongs to this descriptor alone: it meets the locks of the
    // process that loaded the stand-in as well, and closing the descriptor
    // never drops one of theirs, as it would with a classic fcntl lock.
    // False while a writer holds the file; true also where such locks are
    // not to be had, and the file is read without.
    bool tryLockShared() {
        struct flock whole = {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(descriptor_, F_OFD_SETLK, &whole) == 0) return true;
        return errno != EAGAIN && errno != EACCES;
    }

    bool readFromStart(std::string *text, std::size_t *length) {
        *length = 0;
        while (*length < text->size()) {
            const ssize_t got = pread(descriptor_, &(*text)[*length], text->size() - *length,
                                      static_cast<off_t>(*length));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) break;
            *length += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int descriptor_;
};

#endif

FileIdentity identityOfOpenFile(const OpenFile &file, bool *regular, bool *folder) {
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = GetFileType(file.handle()) == FILE_TYPE_DISK && GetFileInformationByHandle(file.handle(), &info);
    *folder = disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    *regular = disk && !*folder;
    return identityOfHandle(file.handle());
#else
    struct stat status;
    if (fstat(file.descriptor(), &status) != 0) {
        *regular = *folder = false;
        return FileIdentity();
    }
    *regular = S_ISREG(status.st_mode);
    *folder = S_ISDIR(status.st_mode);
    return identityOf(status);
#endif
}

std::string openFault(const std::string &path) {
#ifdef _WIN32
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::string("cannot be read: ") + std::strerror(EISDIR);
    }
    return "cannot be read: " + windowsFault(error);
#else
    (void)path;
    return std::string("cannot be read: ") + std::strerror(errno);
#endif
}

// The whole file, or why not: only a regular file of at most the cap, read
// under a shared lock and again while its identity moves during the read.
FileRead readWholeFile(const std::string &path) {
    FileRead read;
    read.lasting = true;
    OpenFile file(path);
    if (!file.opened()) {
        read.fault = openFault(path);
        return read;
    }
    bool regular = false, folder = false;
    read.identity = identityOfOpenFile(file, &regular, &folder);
    read.hasIdentity = read.identity.exists;
    if (folder) {
        read.fault = std::string("cannot be read: ") + std::strerror(EISDIR);
        return read;
    }
    if (!regular) {
        read.fault = "cannot be read: not a regular file";
        return read;
    }
    read.lasting = false;
    const auto lockDeadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(100);
    while (!file.tryLockShared()) {
        if (std::chrono::steady_clock::now() >= lockDeadline) {
            read.fault = "cannot be read: a writer holds it locked";
            return read;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    read.identity = identityOfOpenFile(file, &regular, &folder);  // as the writer left it
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (read.identity.size > kMaxDirectoryFileBytes) {
            read.fault = tooLarge(read.identity.size);
            read.lasting = true;
            return read;
        }
        read.readAt = now();
        // One byte more than the size: a file that grew shows as moved.
        read.text.resize(static_cast<std::size_t>(read.identity.size) + 1);
        std::size_t length = 0;
        if (!file.readFromStart(&read.text, &length)) {
            read.fault = std::string("cannot be read: ") + std::strerror(EIO);
            return read;
        }
        const FileIdentity after = identityOfOpenFile(file, &regular, &folder);
        if (length == read.identity.size && after == read.identity) {
            read.text.resize(length);
            read.complete = true;
            return read;
        }
        read.identity = after;
    }
    read.text.clear();
    read.fault = "cannot be read: it kept changing while it was read";
    return read;
}

// A hash of the content, to tell a version from the last one where the
// file's identity cannot: 128 bits, so that two versions that differ have
// the same hash with a chance of no consequence.
using ContentHash = XXH128_hash_t;

ContentHash contentHash(const std::string &text) {
    return XXH3_128bits(text.data(), text.size());
}

class DirectorySource {
public:
    explicit DirectorySource(std::string path) : path_(std::move(path)) {}

    const std::string &path() const { return path_; }

    std::shared_ptr<LoadedDirectory> current() {
        const FileIdentity seen = identityOfPath(path_);
        const std::uint64_t readsBefore = readsStarted_.load();
        const SteadyTime openedAt = steadyNow();
        std::shared_ptr<LoadedDirectory> answer;
        if (settledAnswer(seen, openedAt, &answer)) return answer;
        if (void (*hook)() = beforeReadHook.load()) hook();
        // Read and parse with no lock held that an open or a close of a list
        // needs; one reader at a time, so that a version is parsed once.
        std::lock_guard<std::mutex> loading(loadMutex_);
        if (settledAnswer(seen, openedAt, &answer)) return answer;  // read meanwhile by another thread
        // A read that began after this thread's stat saw the file at least as
        // it stood then, and answers for this thread too, even when it failed:
        // threads that queue behind a writer's lock wait it out once, together.
        if (readsStarted_.load() != readsBefore) return lastRead_;
        readsStarted_.fetch_add(1);
        lastRead_ = nullptr;  // what a read that throws (out of memory) answers the threads queued behind it
        lastRead_ = load(seen);
        return lastRead_;
    }

private:
    // The answer for a file that stat shows as `seen`, when the last read
    // settled it and, for a read of the content, confirmed it less than an
    // interval before `at`.
    bool settledAnswer(const FileIdentity &seen, SteadyTime at, std::shared_ptr<LoadedDirectory> *answer) {
        std::shared_lock<std::shared_mutex> lock(answerMutex_);
        if (!settled_ || seen != identity_) return false;
        if (expires_ && at - confirmedAt_ >= kConfirmationInterval) return false;
        *answer = answer_;
        return true;
    }

    // `expires`: the answer comes from the content read at `readBegan`, which
    // a change that no stat shows can make stale.
    void settle(const FileIdentity &identity, bool settled, bool expires, SteadyTime readBegan,
                std::shared_ptr<LoadedDirectory> answer) {
        std::unique_lock<std::shared_mutex> lock(answerMutex_);
        identity_ = identity;
        settled_ = settled;
        expires_ = expires;
        confirmedAt_ = readBegan;
        answer_ = std::move(answer);
    }

    void report(const std::string &fault) { reportLine(path_ + ": " + fault); }

    std::shared_ptr<LoadedDirectory> load(const FileIdentity &seen) {
        const SteadyTime readBegan = steadyNow();  // at the latest: the read may wait for a writer's lock first
        FileRead read = readWholeFile(path_);
        if (!read.complete) {
            if (read.lasting) {
                // Unreadable until the file changes (its kind or size, which
                // stat shows): reported once, answered from the cache until then.
                settle(read.hasIdentity ? read.identity : seen, true, false, readBegan, nullptr);
                report(read.fault);
            } else if (read.fault != lastPassingFault_) {
                // A writer's lock or a file rewritten throughout: every open tries again.
                lastPassingFault_ = read.fault;
                report(read.fault);
            }
            return nullptr;
        }
        lastPassingFault_.clear();
        const ContentHash hash = contentHash(read.text);
        std::shared_ptr<LoadedDirectory> answer;
        if (good_ && XXH128_isEqual(hash, goodHash_)) {
            answer = good_;
            hasFailedHash_ = false;  // a bad version that comes back after this one is reported again
        } else if (!(hasFailedHash_ && XXH128_isEqual(hash, failedHash_))) {
            if (bool (*fails)() = allocationFails.load()) {
                if (fails()) throw std::bad_alloc();
            }
            auto loaded = std::make_shared<LoadedDirectory>();
            std::string fault;
            if (parseDirectory(read.text, &loaded->directory, &fault)) {
                good_ = loaded;
                goodHash_ = hash;
                hasFailedHash_ = false;  // a bad version that comes back is reported again
                answer = std::move(loaded);
            } else {
                hasFailedHash_ = true;
                failedHash_ = hash;
                report(fault);
            }
        }
        settle(read.identity, !mayChangeUnseen(read.identity.modified, read.identity.changed, read.readAt), true,
               readBegan, answer);
        return answer;
    }

    const std::string path_;

    // Held only to look at (shared: opens do not wait on each other) or
    // replace (exclusive) the five below.
    std::shared_mutex answerMutex_;
    FileIdentity identity_;   // the file as the last read found it
    bool settled_ = false;    // answer_ holds for as long as stat shows identity_...
    bool expires_ = false;    // ...and, when true, an interval from confirmedAt_ on
    SteadyTime confirmedAt_;  // when the read of answer_'s content began
    std::shared_ptr<LoadedDirectory> answer_;

    std::mutex loadMutex_;  // one reader of the file at a time; guards the rest
    std::atomic<std::uint64_t> readsStarted_{0};
    std::shared_ptr<LoadedDirectory> lastRead_;  // the answer of the last read
    std::shared_ptr<LoadedDirectory> good_;  // the last version that parsed
    ContentHash goodHash_ = {};
    bool hasFailedHash_ = false;             // the last version that did not parse
    ContentHash failedHash_ = {};
    std::string lastPassingFault_;
};

// The source of the file named when last asked, looked at without a lock.
// Every source ever made is kept (one per file name, so in practice one), so
// that a caller still using one that a change of name replaced never uses it
// freed.
std::atomic<DirectorySource *> namedSource{nullptr};
std::mutex sourcesMutex;  // finding or making the source of a newly named file
std::vector<std::unique_ptr<DirectorySource>> sources;
std::atomic<bool> unnamedReported{false};

DirectorySource *sourceNamed(const char *path) {
    DirectorySource *named = namedSource.load(std::memory_order_acquire);
    if (named && named->path() == path) return named;
    std::lock_guard<std::mutex> lock(sourcesMutex);
    named = nullptr;
    for (const std::unique_ptr<DirectorySource> &known : sources) {
        if (known->path() == path) named = known.get();
    }
    if (!named) {
        sources.push_back(std::make_unique<DirectorySource>(path));
        named = sources.back().get();
    }
    namedSource.store(named, std::memory_order_release);
    unnamedReported.store(false);
    return named;
}

}  // namespace

bool mayChangeUnseen(const FileTime &modified, const FileTime &changed, const FileTime &readAt) {
    return readAt < std::max(endOfTick(modified), endOfTick(changed));
}

std::shared_ptr<LoadedDirectory> currentDirectory() {
    const char *path = std::getenv("DIRECTORY_CLIENT_DATA");
    if (!path || !*path) {
        if (!unnamedReported.exchange(true)) reportLine("DIRECTORY_CLIENT_DATA does not name a directory file");
        return nullptr;
    }
    return sourceNamed(path)->current();
}

void moveClocksOnForTests(std::chrono::nanoseconds by) { clockOffsetNanoseconds.fetch_add(by.count()); }

void setBeforeReadHookForTests(void (*hook)()) { beforeReadHook.store(hook); }

void setAllocationFailureForTests(bool (*fails)()) { allocationFails.store(fails); }

bool loadDirectoryFile(const std::string &path, Directory *directory, std::string *error) {
    const FileRead read = readWholeFile(path);
    if (!read.complete) {
        *error = path + ": " + read.fault;
        return false;
    }
    if (!parseDirectory(read.text, directory, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace standin
