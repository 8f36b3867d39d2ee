// The stand-in DirectoryClient: serves the code mapping list and the
// directory entry list from the directory file that DIRECTORY_CLIENT_DATA
// names. The file is read at the first open and read again whenever it
// changes; lists already open keep the contents they were opened with.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client_style.h"
#include "directory_client.h"
#include "directory_file.h"
#include "standin_codes.h"

namespace standin {
namespace {

constexpr char kSelector[] = "MAP";  // the selector the library passes

struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileIdentity &other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

FileIdentity identityOf(const std::string &path) {
    FileIdentity identity;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = static_cast<unsigned long long>(status.st_size);
    identity.modifiedSeconds = status.st_mtime;
#if defined(__linux__)
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
#endif
    return identity;
}

struct LoadedDirectory {
    std::string path;
    FileIdentity identity;
    Directory directory;
    std::atomic<bool> initialized{false};
    // The one position of each kind's lists when the file asks them to share it.
    std::atomic<unsigned long> sharedMappingPosition{0}, sharedEntryPosition{0};
};

enum class ListKind : unsigned char { None, Mapping, Entry };

std::atomic<unsigned long> &sharedPositionOf(LoadedDirectory &source, ListKind kind) {
    return kind == ListKind::Mapping ? source.sharedMappingPosition : source.sharedEntryPosition;
}

std::size_t recordSizeOf(ListKind kind) { return kind == ListKind::Mapping ? kMappingRecordSize : kEntryRecordSize; }

using RecordBuffer = std::unique_ptr<unsigned char[]>;

// One open list. A handle is used by one thread at a time, so a slot is
// read and advanced without the lock; only taking and freeing one locks.
struct OpenList {
    ListKind kind = ListKind::None;
    ClientStyle style = ClientStyle::Tidy;
    std::shared_ptr<LoadedDirectory> source;
    const RecordList *list = nullptr;
    unsigned long position = 0;
    RecordBuffer recordBuffer;  // the untidy style's: every record of the list is handed out of it
};

constexpr unsigned kHandleCount = 65536;  // handle 0 is never handed out

std::mutex stateMutex;
std::shared_ptr<LoadedDirectory> current;
OpenList openLists[kHandleCount];
unsigned nextHandleHint = 1;
std::atomic<int> openListCount{0};
// The record buffers of closed lists, poisoned, for the next untidy lists:
// as many as were ever open at once.
std::vector<RecordBuffer> spareRecordBuffers;

// The directory as the file now stands, or null (with one line on stderr
// naming the file, the place and the fault).
std::shared_ptr<LoadedDirectory> currentDirectory() {
    const char *path = std::getenv("DIRECTORY_CLIENT_DATA");
    if (!path || !*path) {
        std::fprintf(stderr, "DirectoryClient stand-in: DIRECTORY_CLIENT_DATA does not name a directory file\n");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    const FileIdentity identity = identityOf(path);
    if (current && current->path == path && identity.exists && current->identity == identity) return current;
    auto loaded = std::make_shared<LoadedDirectory>();
    loaded->path = path;
    loaded->identity = identity;
    std::string error;
    if (!loadDirectoryFile(path, &loaded->directory, &error)) {
        std::fprintf(stderr, "DirectoryClient stand-in: %s\n", error.c_str());
        current.reset();
        return nullptr;
    }
    current = loaded;
    return current;
}

RecordBuffer takeRecordBuffer() {
    if (spareRecordBuffers.empty()) return RecordBuffer(new unsigned char[kRecordBufferSize]);
    RecordBuffer buffer = std::move(spareRecordBuffers.back());
    spareRecordBuffers.pop_back();
    return buffer;
}

std::uint16_t takeHandle(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList *list) {
    std::lock_guard<std::mutex> lock(stateMutex);
    for (unsigned tried = 0; tried < kHandleCount - 1; ++tried) {
        const unsigned handle = nextHandleHint;
        nextHandleHint = handle + 1 < kHandleCount ? handle + 1 : 1;
        OpenList &slot = openLists[handle];
        if (slot.kind != ListKind::None) continue;
        slot.kind = kind;
        slot.style = source->directory.clientStyle;
        if (slot.style == ClientStyle::Untidy) {
            slot.recordBuffer = takeRecordBuffer();
            poisonRecordBuffer(slot.recordBuffer.get());
        }
        slot.source = std::move(source);
        slot.list = list;
        slot.position = 0;
        openListCount.fetch_add(1);
        return static_cast<std::uint16_t>(handle);
    }
    return 0;
}

int openList(ListKind kind, const std::shared_ptr<LoadedDirectory> &source, const RecordList &list,
             std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    const ClientStyle style = source->directory.clientStyle;
    if (list.openReturnCode != 0) return report(style, status, list.openReturnCode);
    const std::uint16_t taken = takeHandle(kind, source, &list);
    if (taken == 0) return report(style, status, kNoFreeHandle);
    if (list.sharedPosition) sharedPositionOf(*source, kind).store(0);
    *handle = taken;
    *count = static_cast<std::uint16_t>(list.reportedCount >= 0 ? static_cast<std::size_t>(list.reportedCount)
                                                                : list.records.size());
    return report(style, status, 0);
}

// A next that fails; under the untidy style it points the record at a decoy.
int failNext(OpenList &slot, const unsigned char **record, StatusBlock *status, std::int32_t code) {
    if (slot.style == ClientStyle::Untidy && code != 0) *record = decoyRecord(slot.recordBuffer.get());
    return report(slot.style, status, code);
}

int nextRecord(ListKind kind, std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    OpenList &slot = openLists[handle];
    if (handle == 0 || slot.kind != kind) {
        setReturnCode(status, kNotAnOpenList);
        return kNotAnOpenList;
    }
    const RecordList &list = *slot.list;
    const unsigned long position =
        list.sharedPosition ? sharedPositionOf(*slot.source, kind).fetch_add(1) : slot.position++;
    if (list.nextFailureAt >= 0 && position == static_cast<unsigned long>(list.nextFailureAt)) {
        return failNext(slot, record, status, list.nextFailureReturnCode);
    }
    if (position >= list.records.size()) return failNext(slot, record, status, kPastTheEnd);
    const unsigned char *stored = list.records[position].get();
    *record = slot.style == ClientStyle::Untidy ? handOutRecord(slot.recordBuffer.get(), stored, recordSizeOf(kind))
                                                : stored;
    return report(slot.style, status, 0);
}

int closeList(ListKind kind, std::uint16_t handle, StatusBlock *status) {
    std::lock_guard<std::mutex> lock(stateMutex);
    OpenList &slot = openLists[handle];
    if (handle == 0 || slot.kind != kind) {
        setReturnCode(status, kNotAnOpenList);
        return kNotAnOpenList;
    }
    const std::int32_t code = slot.list->closeReturnCode;
    const ClientStyle style = slot.style;
    if (slot.recordBuffer) {
        poisonRecordBuffer(slot.recordBuffer.get());  // a record kept past the close reads as poison
        spareRecordBuffers.push_back(std::move(slot.recordBuffer));
    }
    slot = OpenList();
    openListCount.fetch_sub(1);
    return report(style, status, code);
}

int unavailable(StatusBlock *status) {
    setReturnCode(status, kDirectoryUnavailable);
    return kDirectoryUnavailable;
}

}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

int DIRECTORY_CLIENT_CALL OpenMappingList(const void *selector, std::uint16_t *handle, std::uint16_t *count,
                                          StatusBlock *status) {
    if (!selector || std::memcmp(selector, kSelector, sizeof kSelector) != 0) {
        setReturnCode(status, kUnknownSelector);
        return kUnknownSelector;
    }
    const std::shared_ptr<LoadedDirectory> source = currentDirectory();
    if (!source) return unavailable(status);
    return openList(ListKind::Mapping, source, source->directory.mappingList, handle, count, status);
}

int DIRECTORY_CLIENT_CALL NextMapping(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    return nextRecord(ListKind::Mapping, handle, record, status);
}

int DIRECTORY_CLIENT_CALL CloseMappingList(std::uint16_t handle, StatusBlock *status) {
    return closeList(ListKind::Mapping, handle, status);
}

int DIRECTORY_CLIENT_CALL OpenEntryList(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    const std::shared_ptr<LoadedDirectory> source = currentDirectory();
    if (!source) return unavailable(status);
    const Directory &directory = source->directory;
    const bool initializeRan = source->initialized.load();
    if (directory.needsInitialize && !(initializeRan && directory.initializeHelps)) {
        return report(directory.clientStyle, status, uninitializedReturnCode(directory.clientStyle, initializeRan));
    }
    return openList(ListKind::Entry, source, source->directory.entryList, handle, count, status);
}

int DIRECTORY_CLIENT_CALL NextEntry(std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    return nextRecord(ListKind::Entry, handle, record, status);
}

int DIRECTORY_CLIENT_CALL CloseEntryList(std::uint16_t handle, StatusBlock *status) {
    return closeList(ListKind::Entry, handle, status);
}

int DIRECTORY_CLIENT_CALL GetCurrentId(char *buffer12, StatusBlock *status) {
    const std::shared_ptr<LoadedDirectory> source = currentDirectory();
    if (!source) return unavailable(status);
    const Directory &directory = source->directory;
    const std::int32_t code = directory.currentIdReturnCode != 0 ? directory.currentIdReturnCode
                              : directory.hasCurrentId          ? 0
                                                                : kNoCurrentId;
    fillCurrentId(buffer12, directory.currentId,
                  code == 0 ? kCurrentIdBufferSize : directory.currentIdBytesOnFailure);
    return report(directory.clientStyle, status, code);
}

int DIRECTORY_CLIENT_CALL InitializeClient(void *, void *, void *, StatusBlock *status) {
    const std::shared_ptr<LoadedDirectory> source = currentDirectory();
    if (!source) return unavailable(status);
    source->initialized.store(true);  // OpenEntryList decides whether that helped
    const ClientStyle style = source->directory.clientStyle;
    return report(style, status, initializeReturnCode(style));
}

int DIRECTORY_CLIENT_CALL StandInOpenListCount(void) { return openListCount.load(); }

}  // extern "C"
