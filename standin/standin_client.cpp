#include "standin_client.h"

#include <mutex>
#include <vector>

#include "client_style.h"

namespace standin {
namespace {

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

std::mutex stateMutex;  // taking and freeing a slot; never held while the file is read
OpenList openLists[kHandleCount];
unsigned nextHandleHint = 1;
// The record buffers of closed lists, poisoned, for the next untidy lists:
// as many as were ever open at once.
std::vector<RecordBuffer> spareRecordBuffers;

RecordBuffer takeRecordBuffer() {
    if (spareRecordBuffers.empty()) return RecordBuffer(new unsigned char[kRecordBufferSize]);
    RecordBuffer buffer = std::move(spareRecordBuffers.back());
    spareRecordBuffers.pop_back();
    return buffer;
}

std::uint16_t takeHandle(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList *list) {
    std::lock_guard<std::mutex> lock(stateMutex);
    // Taken before any slot changes: when it cannot be had, no slot is left half-open.
    RecordBuffer buffer = source->directory.clientStyle == ClientStyle::Untidy ? takeRecordBuffer() : nullptr;
    for (unsigned tried = 0; tried < kHandleCount - 1; ++tried) {
        const unsigned handle = nextHandleHint;
        nextHandleHint = handle + 1 < kHandleCount ? handle + 1 : 1;
        OpenList &slot = openLists[handle];
        if (slot.kind != ListKind::None) continue;
        slot.kind = kind;
        slot.style = source->directory.clientStyle;
        if (buffer) {
            poisonRecordBuffer(buffer.get());
            slot.recordBuffer = std::move(buffer);
        }
        slot.source = std::move(source);
        slot.list = list;
        slot.position = 0;
        openListCount.fetch_add(1);
        return static_cast<std::uint16_t>(handle);
    }
    return 0;
}

// A next that fails; under the untidy style it points the record at a decoy.
int failNext(OpenList &slot, const unsigned char **record, StatusBlock *status, std::int32_t code) {
    if (slot.style == ClientStyle::Untidy && code != 0) *record = decoyRecord(slot.recordBuffer.get());
    return report(slot.style, status, code);
}

}  // namespace

std::atomic<int> openListCount{0};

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
    std::shared_ptr<LoadedDirectory> released;  // the list's version, freed after the lock is given back
    std::lock_guard<std::mutex> lock(stateMutex);
    OpenList &slot = openLists[handle];
    if (handle == 0 || slot.kind != kind) {
        setReturnCode(status, kNotAnOpenList);
        return kNotAnOpenList;
    }
    const std::int32_t code = slot.list->closeReturnCode;
    const ClientStyle style = slot.style;
    RecordBuffer spare = std::move(slot.recordBuffer);
    released = std::move(slot.source);
    slot = OpenList();
    openListCount.fetch_sub(1);
    if (spare) {  // the list is closed before the buffer is kept, which can fail
        poisonRecordBuffer(spare.get());  // a record kept past the close reads as poison
        spareRecordBuffers.push_back(std::move(spare));
    }
    return report(style, status, code);
}

int unavailable(StatusBlock *status) {
    setReturnCode(status, kDirectoryUnavailable);
    return kDirectoryUnavailable;
}

}  // namespace standin
