#include "standin_client.h"

#include <mutex>

namespace standin {
namespace {

std::atomic<unsigned long> &sharedPositionOf(LoadedDirectory &source, ListKind kind) {
    return kind == ListKind::Mapping ? source.sharedMappingPosition : source.sharedEntryPosition;
}

// One open list. A handle is used by one thread at a time, so a slot is
// read and advanced without the lock; only taking and freeing one locks.
struct OpenList {
    ListKind kind = ListKind::None;
    std::shared_ptr<LoadedDirectory> source;
    const RecordList *list = nullptr;
    unsigned long position = 0;
};

constexpr unsigned kHandleCount = 65536;  // handle 0 is never handed out

std::mutex stateMutex;  // taking and freeing a slot; never held while the file is read
OpenList openLists[kHandleCount];
unsigned nextHandleHint = 1;

std::uint16_t takeHandle(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList *list) {
    std::lock_guard<std::mutex> lock(stateMutex);
    for (unsigned tried = 0; tried < kHandleCount - 1; ++tried) {
        const unsigned handle = nextHandleHint;
        nextHandleHint = handle + 1 < kHandleCount ? handle + 1 : 1;
        OpenList &slot = openLists[handle];
        if (slot.kind != ListKind::None) continue;
        slot.kind = kind;
        slot.source = std::move(source);
        slot.list = list;
        slot.position = 0;
        openListCount.fetch_add(1);
        return static_cast<std::uint16_t>(handle);
    }
    return 0;
}

}  // namespace

std::atomic<int> openListCount{0};

int openList(ListKind kind, const std::shared_ptr<LoadedDirectory> &source, const RecordList &list,
             std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    if (list.openReturnCode != 0) {
        setReturnCode(status, list.openReturnCode);
        return list.openReturnCode;
    }
    const std::uint16_t taken = takeHandle(kind, source, &list);
    if (taken == 0) {
        setReturnCode(status, kNoFreeHandle);
        return kNoFreeHandle;
    }
    if (list.sharedPosition) sharedPositionOf(*source, kind).store(0);
    *handle = taken;
    *count = static_cast<std::uint16_t>(list.reportedCount >= 0 ? static_cast<std::size_t>(list.reportedCount)
                                                                : list.records.size());
    setReturnCode(status, 0);
    return 0;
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
        setReturnCode(status, list.nextFailureReturnCode);
        return list.nextFailureReturnCode;
    }
    if (position >= list.records.size()) {
        setReturnCode(status, kPastTheEnd);
        return kPastTheEnd;
    }
    *record = list.records[position].get();
    setReturnCode(status, 0);
    return 0;
}

int closeList(ListKind kind, std::uint16_t handle, StatusBlock *status) {
    std::lock_guard<std::mutex> lock(stateMutex);
    OpenList &slot = openLists[handle];
    if (handle == 0 || slot.kind != kind) {
        setReturnCode(status, kNotAnOpenList);
        return kNotAnOpenList;
    }
    const std::int32_t code = slot.list->closeReturnCode;
    slot = OpenList();
    openListCount.fetch_sub(1);
    setReturnCode(status, code);
    return code;
}

int unavailable(StatusBlock *status) {
    setReturnCode(status, kDirectoryUnavailable);
    return kDirectoryUnavailable;
}

}  // namespace standin
