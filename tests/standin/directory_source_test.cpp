// The stand-in's reading of its directory file through its operations: every
// change served, never a mix of two versions, only regular files of at most
// the cap, and each fault reported once, as one line a terminal shows as it
// stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "directory_client.h"
#include "directory_source.h"
#include "message_line.h"
#include "served_file.h"
#include "return_codes.h"

namespace {

const char kPrefix[] = "DirectoryClient stand-in: ";

using served::serveFile;
using served::testFilePath;
using served::writeFile;

// A directory of `count` mapping records, each with this firstCode (8 bytes).
std::string version(const std::string &firstCode, int count = 2) {
    std::string text = "{\"mappingList\": {\"records\": [";
    for (int index = 0; index < count; ++index) {
        text += std::string(index ? ", " : "") + "{\"firstCode\": \"" + firstCode + "\"}";
    }
    return text + "]}}";
}

// The firstCodes of the mapping list the stand-in serves now, joined by
// blanks, or "returnCode N" when it does not open.
std::string served() {
    StatusBlock status{};
    ListHandle handle = 0;
    ListCount count = 0;
    OpenMappingList("MAP", &handle, &count, &status);
    if (returnCodeOf(status) != 0) return "returnCode " + std::to_string(returnCodeOf(status));
    std::string codes;
    for (unsigned index = 0; index < count; ++index) {
        const unsigned char *record = nullptr;
        NextMapping(handle, &record, &status);
        if (returnCodeOf(status) != 0 || !record) break;
        codes += std::string(index ? " " : "") + std::string(reinterpret_cast<const char *>(record), 8);
    }
    CloseMappingList(handle, &status);
    return codes;
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// What `calls` calls of served() answer, and the lines they put on stderr.
struct Served {
    std::string answer;
    std::vector<std::string> stderrLines;
};

Served servedWithMessages(int calls = 1) {
    Served result;
    ::testing::internal::CaptureStderr();
    for (int call = 0; call < calls; ++call) result.answer = served();
    result.stderrLines = linesOf(::testing::internal::GetCapturedStderr());
    return result;
}

// The firstCodes of the mapping list that the test's own copy of the
// directory source (not the stand-in library's) gives now, joined by blanks,
// or "none". Its clocks are the test's to move on.
std::string sourced() {
    const std::shared_ptr<standin::LoadedDirectory> loaded = standin::currentDirectory();
    if (!loaded) return "none";
    std::string codes;
    for (const auto &record : loaded->directory.mappingList.records) {
        codes += std::string(codes.empty() ? "" : " ") + std::string(reinterpret_cast<const char *>(record.get()), 8);
    }
    return codes;
}

// The source's clocks moved on by the interval: its last read lies a whole
// interval back, and the file's times more than a clock tick (so the version
// read next settles: mayChangeUnseen).
void passTheConfirmationInterval() { standin::moveClocksOnForTests(standin::kConfirmationInterval); }

// The same file (inode, size) with other bytes from `offset` on.
void overwrite(const std::string &path, std::size_t offset, const std::string &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fseek(file, static_cast<long>(offset), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

#ifdef _WIN32

// A last-write time of whole seconds, some seconds ago, as copy and any tool
// that keeps times set it.
FILETIME wholeSecondsAgo(long seconds) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart = (ticks.QuadPart / 10000000 - static_cast<ULONGLONG>(seconds)) * 10000000;
    FILETIME time;
    time.dwLowDateTime = ticks.LowPart;
    time.dwHighDateTime = ticks.HighPart;
    return time;
}

void setTimes(const std::string &path, const FILETIME &time) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(file, nullptr, &time, &time));
    CloseHandle(file);
}

#else

struct timespec wholeSecondsAgo(long seconds) {
    struct timespec time;
    clock_gettime(CLOCK_REALTIME, &time);
    time.tv_sec -= seconds;
    time.tv_nsec = 0;
    return time;
}

void setTimes(const std::string &path, const struct timespec &time) {
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

#endif

// On Linux the change time tells at once; on Windows, where a file has none,
// only its content tells, at the confirmation an interval later.
TEST(DirectorySource, ARewriteOfTheSameSizeWithItsTimesSetBackIsServed) {
    const std::string path = testFilePath("directory.json");
    writeFile(path, version("A1111111"));
    const auto past = wholeSecondsAgo(10);  // whole seconds, as a coarse file system keeps them
    setTimes(path, past);
    serveFile(path);
    passTheConfirmationInterval();
    EXPECT_EQ(sourced(), "A1111111 A1111111");
#ifndef _WIN32
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
#endif
    overwrite(path, 0, version("B2222222"));
    setTimes(path, past);
#ifndef _WIN32
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(sourced(), "B2222222 B2222222");  // only the change time tells
#endif
    passTheConfirmationInterval();
    EXPECT_EQ(sourced(), "B2222222 B2222222");
}

// One shared mapping of the whole file, writable, kept as long as it lives.
class SharedMapping {
public:
    SharedMapping(const std::string &path, std::size_t size) : size_(size) {
#ifdef _WIN32
        file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return;
        mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        if (mapping_) bytes_ = static_cast<char *>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, size));
#else
        const int descriptor = open(path.c_str(), O_RDWR);
        if (descriptor < 0) return;
        void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        close(descriptor);
        if (mapped != MAP_FAILED) bytes_ = static_cast<char *>(mapped);
#endif
    }
    ~SharedMapping() {
#ifdef _WIN32
        if (bytes_) UnmapViewOfFile(bytes_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
        if (bytes_) munmap(bytes_, size_);
#endif
    }
    SharedMapping(const SharedMapping &) = delete;
    SharedMapping &operator=(const SharedMapping &) = delete;

    char *bytes() const { return bytes_; }

private:
    std::size_t size_;
    char *bytes_ = nullptr;
#ifdef _WIN32
    HANDLE file_ = INVALID_HANDLE_VALUE, mapping_ = nullptr;
#endif
};

#ifndef _WIN32

// A write through a shared mapping whose page is already dirty changes no
// time of the file: only the content tells, which the stand-in checks while
// the file changed within a clock tick of the last read.
TEST(DirectorySource, ARewriteThatLeavesEveryTimeAsItWasIsServed) {
    const std::string path = testFilePath("directory.json");
    const std::string first = version("A1111111"), second = version("B2222222");
    writeFile(path, std::string(first.size(), ' '));
    const int descriptor = open(path.c_str(), O_RDWR);
    ASSERT_GE(descriptor, 0);
    void *mapped = mmap(nullptr, first.size(), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    close(descriptor);
    ASSERT_NE(mapped, MAP_FAILED);
    std::memcpy(mapped, first.data(), first.size());
    serveFile(path);
    EXPECT_EQ(served(), "A1111111 A1111111");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::memcpy(mapped, second.data(), second.size());
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    munmap(mapped, first.size());
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "the file system stamped the second write";
    ASSERT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the file system stamped the second write";
    EXPECT_EQ(served(), "B2222222 B2222222");
}

#endif

// A writer that keeps one shared mapping and rewrites the file through it,
// long after the version it replaces settled, changes no time of the file
// (the page stays dirty: no write fault stamps it): the confirmation by
// content serves the new version at most an interval later.
TEST(DirectorySource, ARewriteThroughAKeptMappingIsServedWithinTheConfirmationInterval) {
    const std::string path = testFilePath("directory.json");
    const std::string first = version("A1111111");
    writeFile(path, std::string(first.size(), ' '));
    SharedMapping mapping(path, first.size());
    ASSERT_NE(mapping.bytes(), nullptr);
    std::memcpy(mapping.bytes(), first.data(), first.size());
    serveFile(path);
    passTheConfirmationInterval();
    EXPECT_EQ(sourced(), "A1111111 A1111111");
    for (const char *code : {"B2222222", "C3333333"}) {
        const std::string next = version(code);
        std::memcpy(mapping.bytes(), next.data(), next.size());
        passTheConfirmationInterval();
        EXPECT_EQ(sourced(), std::string(code) + " " + code);
    }
}

// A writer that rewrites the file in place under an exclusive lock is never
// read half-way, and while a reader waits for it, lists still open and close.
class WriterLock {
public:
    // `ownDescription`: a lock of the open file description, which this
    // process's other closes of the file leave alone, as a lock of another
    // process is left alone. A classic lock goes at any close of the file by
    // its process, the stand-in's own included.
    explicit WriterLock(const std::string &path, bool ownDescription = false) {
#ifdef _WIN32
        file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED whole = {};
        locked_ = file_ != INVALID_HANDLE_VALUE &&
                  LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
        (void)ownDescription;  // a lock of the handle, whatever else the process closes
#else
        descriptor_ = open(path.c_str(), O_RDWR);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // Classic by default, as Java takes it.
        locked_ = descriptor_ >= 0 && fcntl(descriptor_, ownDescription ? F_OFD_SETLK : F_SETLK, &whole) == 0;
#endif
    }
    ~WriterLock() {
#ifdef _WIN32
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
        if (descriptor_ >= 0) close(descriptor_);
#endif
    }
    bool locked() const { return locked_; }

    void write(std::size_t offset, const std::string &bytes) {
#ifdef _WIN32
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at));
#else
        ASSERT_EQ(pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
#endif
    }

    void release() {
#ifdef _WIN32
        OVERLAPPED whole = {};
        UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
#else
        struct flock whole = {};
        whole.l_type = F_UNLCK;
        whole.l_whence = SEEK_SET;
        fcntl(descriptor_, F_SETLK, &whole);
#endif
    }

private:
#ifdef _WIN32
    HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    int descriptor_ = -1;
#endif
    bool locked_ = false;
};

TEST(DirectorySource, AFileLockedByAWriterIsReadWhenTheWriterLetsGo) {
    const std::string path = testFilePath("directory.json");
    const std::string first = version("A1111111"), second = version("B2222222");
    writeFile(path, first);
    serveFile(path);
    StatusBlock status{};
    ListHandle kept = 0;
    ListCount count = 0;
    OpenMappingList("MAP", &kept, &count, &status);
    ASSERT_EQ(returnCodeOf(status), 0);

    WriterLock writer(path);
    ASSERT_TRUE(writer.locked());
    const std::size_t half = second.size() / 2;
    writer.write(0, second.substr(0, half));
    std::atomic<bool> done{false};
    std::string answer;
    std::thread reader([&] {
        answer = served();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done) << "read while the writer held the file: " << answer;
    CloseMappingList(kept, &status);  // needs no lock that the waiting reader holds
    EXPECT_EQ(returnCodeOf(status), 0);
    EXPECT_FALSE(done);
    writer.write(half, second.substr(half));
    writer.release();
    reader.join();
    EXPECT_EQ(answer, "B2222222 B2222222");
}

// Opens that queue behind a writer's lock wait it out together: one read of
// the file answers every open that stat'ed before it began, so that many
// threads do not wait one lock wait each, in turn.
TEST(DirectorySource, OpensQueuedBehindAWritersLockWaitItOutTogether) {
    const std::string path = testFilePath("directory.json");
    writeFile(path, version("A1111111"));
    serveFile(path);
    WriterLock writer(path, true);  // held however often the stand-in gives up and closes the file
    ASSERT_TRUE(writer.locked());
    constexpr int kOpens = 6;
    std::vector<std::string> answers(kOpens);
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> opens;
    for (int index = 0; index < kOpens; ++index) opens.emplace_back([&, index] { answers[index] = served(); });
    for (std::thread &open : opens) open.join();
    const auto waited = std::chrono::steady_clock::now() - started;
    for (const std::string &answer : answers) EXPECT_EQ(answer, "returnCode 100");
    // A lock wait is 2 s: one after another, the opens would take 12 s.
    EXPECT_LT(waited, std::chrono::seconds(6));
}

struct Unreadable {
    const char *what;
    std::string (*make)(const std::string &path);  // answers the path to serve
    std::string fault;                             // after "PATH: "
};

std::string sparseFile(const std::string &path, unsigned long long size) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
#else
    writeFile(path, "");
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
#endif
    return path;
}

TEST(DirectorySource, OnlyARegularFileOfAtMostTheCapIsRead) {
    const Unreadable cases[] = {
#ifdef _WIN32
        {"a device", [](const std::string &) -> std::string { return "NUL"; }, "cannot be read: not a regular file"},
#else
        {"a FIFO, which no writer opens",
         [](const std::string &path) {
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         "cannot be read: not a regular file"},
        {"a device that reads without end", [](const std::string &) -> std::string { return "/dev/zero"; },
         "cannot be read: not a regular file"},
        {"a folder",
         [](const std::string &path) {
             EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
             return path;
         },
         std::string("cannot be read: ") + std::strerror(EISDIR)},
#endif
        {"a file of 1 GiB", [](const std::string &path) { return sparseFile(path, 1ull << 30); },
         "is 1073741824 bytes, more than the 134217728 a directory file may hold"},
    };
    int index = 0;
    for (const Unreadable &c : cases) {
        const std::string path = c.make(testFilePath(std::to_string(index++)));
        serveFile(path);
        const Served result = servedWithMessages(3);
        EXPECT_EQ(result.answer, "returnCode 100") << c.what;
        EXPECT_EQ(result.stderrLines, std::vector<std::string>{kPrefix + path + ": " + c.fault}) << c.what;
    }
}

TEST(DirectorySource, ABadFileIsReportedOncePerVersion) {
    const std::string path = testFilePath("directory.json");
    serveFile(path);
    writeFile(path, "{\"mappingList\": []}");
    const Served first = servedWithMessages(20);
    writeFile(path, "{\"mappingList\": {\"records\": {}}}");
    const Served second = servedWithMessages(20);
    EXPECT_EQ(first.answer, "returnCode 100");
    EXPECT_EQ(first.stderrLines, std::vector<std::string>{kPrefix + path + ": /mappingList: expected an object"});
    EXPECT_EQ(second.stderrLines,
              std::vector<std::string>{kPrefix + path + ": /mappingList/records: expected an array"});
    writeFile(path, version("A1111111"));
    EXPECT_EQ(servedWithMessages(1).stderrLines, std::vector<std::string>{});
    // A bad version that comes back after a good one is a change, reported again.
    writeFile(path, "{\"mappingList\": {\"records\": {}}}");
    EXPECT_EQ(servedWithMessages(3).stderrLines,
              std::vector<std::string>{kPrefix + path + ": /mappingList/records: expected an array"});
}

// Good A, bad B, A again (served from the cache), B again: each time B
// comes back it is a change, reported again.
TEST(DirectorySource, ABadVersionThatComesBackAfterACachedGoodOneIsReportedAgain) {
    const std::string path = testFilePath("directory.json");
    serveFile(path);
    const std::string good = version("A1111111"), bad = "{\"mappingList\": {\"records\": {}}}";
    std::vector<std::string> lines;
    for (const std::string *text : {&good, &bad, &good, &bad}) {
        writeFile(path, *text);  // another size each time: every stat sees the change
        const Served result = servedWithMessages(3);
        lines.insert(lines.end(), result.stderrLines.begin(), result.stderrLines.end());
    }
    const std::string line = kPrefix + path + ": /mappingList/records: expected an array";
    EXPECT_EQ(lines, (std::vector<std::string>{line, line}));
}

// The opens of the test below: each waits here, after its stat, until all
// have come, so that all of them queue behind the one read that comes first.
constexpr int kQueuedOpens = 4;
std::mutex queueMutex;
std::condition_variable queueFull;
int queued = 0;

void waitForEveryOpen() {
    std::unique_lock<std::mutex> lock(queueMutex);
    if (++queued == kQueuedOpens) queueFull.notify_all();
    queueFull.wait(lock, [] { return queued >= kQueuedOpens; });
}

bool allocationFails() { return true; }

// The hooks of the test's copy of the directory source, set for one test.
struct SourceHooks {
    SourceHooks(void (*beforeRead)(), bool (*fails)()) {
        standin::setBeforeReadHookForTests(beforeRead);
        standin::setAllocationFailureForTests(fails);
    }
    ~SourceHooks() {
        standin::setBeforeReadHookForTests(nullptr);
        standin::setAllocationFailureForTests(nullptr);
    }
};

// A load that fails for want of memory answers no version to the opens
// queued behind it, never the one read before.
TEST(DirectorySource, OpensQueuedBehindALoadThatRunsOutOfMemoryGetNoVersion) {
    const std::string path = testFilePath("directory.json");
    writeFile(path, version("A1111111"));
    serveFile(path);
    EXPECT_EQ(sourced(), "A1111111 A1111111");
    writeFile(path, version("B2222222", 3));  // another size: every stat sees the change
    std::vector<std::string> answers(kQueuedOpens);
    {
        queued = 0;
        const SourceHooks hooks(waitForEveryOpen, allocationFails);
        std::vector<std::thread> opens;
        for (int index = 0; index < kQueuedOpens; ++index) {
            opens.emplace_back([&answers, index] {
                try {
                    answers[index] = sourced();
                } catch (const std::bad_alloc &) {
                    answers[index] = "bad_alloc";
                }
            });
        }
        for (std::thread &open : opens) open.join();
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"bad_alloc", "none", "none", "none"}));
    EXPECT_EQ(sourced(), "B2222222 B2222222 B2222222");  // the next open loads it
}

// A time of whole seconds may have been stamped by a coarse clock (FAT's
// write time: 2 s), whatever the other time's clock: the file counts as
// possibly changed until that tick is over.
TEST(DirectorySource, AFileMayChangeUnseenWithinTheTickOfEitherOfItsTimes) {
    using standin::FileTime;
    const FileTime whole{1000, 0}, fine{1000, 250000000};
    const struct {
        FileTime modified, changed, readAt;
        bool mayChange;
        const char *what;
    } cases[] = {
        {fine, fine, {1000, 260000000}, true, "read 10 ms after a fine change"},
        {fine, fine, {1000, 400000000}, false, "read 150 ms after fine changes"},
        {whole, whole, {1001, 500000000}, true, "read 1.5 s after whole-second changes"},
        {whole, whole, {1002, 100000000}, false, "read 2.1 s after whole-second changes"},
        {whole, fine, {1001, 0}, true, "a whole-second write time beside a fine other time"},
        {fine, whole, {1001, 0}, true, "a whole-second change time beside a fine write time"},
        {FileTime{999, 0}, fine, {1001, 500000000}, false, "both ticks over"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(standin::mayChangeUnseen(c.modified, c.changed, c.readAt), c.mayChange) << c.what;
    }
}

TEST(DirectorySource, AMessageIsOneBoundedLineWithControlCharactersEscaped) {
    const std::string path = testFilePath("directory.json");
    serveFile(path);
    writeFile(path, "{\"mappingList\": {\"a\\u001b[31m\\nb\": 1}}");
    EXPECT_EQ(servedWithMessages().stderrLines,
              std::vector<std::string>{kPrefix + path + ": /mappingList/a\\x1b[31m\\x0ab: unknown key"});

    const std::string longKey(10 << 20, 'K');
    writeFile(path, "{\"mappingList\": {\"" + longKey + "\": 1}}");
    const std::vector<std::string> lines = servedWithMessages().stderrLines;
    ASSERT_EQ(lines.size(), 1u);
    const std::string &line = lines[0];
    EXPECT_LE(line.size(), sizeof kPrefix - 1 + standin::kMaxMessageBytes);
    EXPECT_EQ(line.rfind(kPrefix + path + ": /mappingList/KKK", 0), 0u) << line.substr(0, 200);
    EXPECT_NE(line.find("KKK ... KKK"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 16), "KKK: unknown key");
}

TEST(DirectorySource, AMessageLineEscapesWhatATerminalWouldTakeForControl) {
    const struct {
        std::string text, line;
    } cases[] = {
        {"plain, \xC3\xA9 and \xE2\x82\xAC", "plain, \xC3\xA9 and \xE2\x82\xAC"},
        {"tab\tnewline\nDEL\x7F", "tab\\x09newline\\x0aDEL\\x7f"},
        {"CSI \xC2\x9B and NEL \xC2\x85", "CSI \\xc2\\x9b and NEL \\xc2\\x85"},
        {"not UTF-8: \xFF \xC3 \xED\xA0\x80", "not UTF-8: \\xff \\xc3 \\xed\\xa0\\x80"},
    };
    for (const auto &c : cases) EXPECT_EQ(standin::messageLine(c.text), c.line);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)

// Serves `path` in a process with little more address space than it uses:
// exits 0 when the open answers 100.
void serveWithLittleMemory(const std::string &path) {
    serveFile(path);
    long pages = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(2);
    std::fclose(statm);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    std::_Exit(served() == "returnCode 100" ? 0 : 1);
}

// With too little memory for the file, the operation answers 100 and the
// process goes on: no exception reaches the caller.
TEST(DirectorySourceDeathTest, AFaultOfTheStandInsOwnAnswers100) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = sparseFile(testFilePath("directory.json"), 100ull << 20);
    EXPECT_EXIT(serveWithLittleMemory(path), ::testing::ExitedWithCode(0), "internal fault: std::bad_alloc");
}

#endif

}  // namespace
