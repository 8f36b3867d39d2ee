#include "list_table.h"

#include <atomic>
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

constexpr unsigned char kFree = static_cast<unsigned char>(ListKind::None);
constexpr unsigned char kClaimed = 0xFF;
static_assert(kClaimed != static_cast<unsigned char>(ListKind::Mapping) &&
                  kClaimed != static_cast<unsigned char>(ListKind::Entry),
              "a claimed slot is no list");

// One open list, in a cache line of its own: a next writes its slot's
// position, and the lists of concurrent callers lie in neighbouring slots.
// A handle is used by one thread at a time, so a slot is read and advanced
// without any lock; taking and freeing one claims it through `state`.
struct alignas(64) OpenList {
    // kFree, kClaimed while being taken or freed, or the ListKind of its list.
    std::atomic<unsigned char> state{kFree};
    ClientStyle style = ClientStyle::Tidy;
    std::shared_ptr<LoadedDirectory> source;
    const RecordList *list = nullptr;
    unsigned long position = 0;
    RecordBuffer recordBuffer;  // the untidy style's: every record of the list is handed out of it
};

constexpr unsigned kHandleCount = 65536;  // handle 0 is never handed out

OpenList openLists[kHandleCount];

// Where each thread looks for a free slot next: the first thread starts at
// handle 1, later ones far apart, and each hands its handles out in turn, so
// that a handle just closed is not handed out again at once.
std::atomic<unsigned> threadsSeen{0};
thread_local unsigned nextHandleHint = 0;

unsigned firstHintOfThisThread() {
    constexpr unsigned kSpacing = 4099;  // prime: the starts of many threads stay apart
    return 1 + threadsSeen.fetch_add(1) * kSpacing % (kHandleCount - 1);
}

// The record buffers of closed lists, poisoned, for the next untidy lists:
// as many as were ever open at once.
std::mutex spareBufferMutex;
std::vector<RecordBuffer> spareRecordBuffers;

RecordBuffer takeRecordBuffer() {
    std::lock_guard<std::mutex> lock(spareBufferMutex);
    if (spareRecordBuffers.empty()) return RecordBuffer(new unsigned char[kRecordBufferSize]);
    RecordBuffer buffer = std::move(spareRecordBuffers.back());
    spareRecordBuffers.pop_back();
    return buffer;
}

void keepRecordBuffer(RecordBuffer buffer) {
    std::lock_guard<std::mutex> lock(spareBufferMutex);
    spareRecordBuffers.push_back(std::move(buffer));
}

bool claim(OpenList &slot, unsigned char from) {
    return slot.state.compare_exchange_strong(from, kClaimed, std::memory_order_acquire);
}

std::uint16_t takeHandle(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList *list) {
    // Taken before any slot is claimed: when it cannot be had, no slot is left half-open.
    RecordBuffer buffer = source->directory.clientStyle == ClientStyle::Untidy ? takeRecordBuffer() : nullptr;
    if (nextHandleHint == 0) nextHandleHint = firstHintOfThisThread();
    for (unsigned tried = 0; tried < kHandleCount - 1; ++tried) {
        const unsigned handle = nextHandleHint;
        nextHandleHint = handle + 1 < kHandleCount ? handle + 1 : 1;
        OpenList &slot = openLists[handle];
        if (slot.state.load(std::memory_order_relaxed) != kFree || !claim(slot, kFree)) continue;
        slot.style = source->directory.clientStyle;
        if (buffer) {
            poisonRecordBuffer(buffer.get());
            slot.recordBuffer = std::move(buffer);
        }
        slot.source = std::move(source);
        slot.list = list;
        slot.position = 0;
        slot.state.store(static_cast<unsigned char>(kind), std::memory_order_release);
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

int openListCount() {
    int open = 0;
    for (unsigned handle = 1; handle < kHandleCount; ++handle) {
        const unsigned char state = openLists[handle].state.load(std::memory_order_acquire);
        if (state != kFree && state != kClaimed) ++open;
    }
    return open;
}

int openList(ListKind kind, std::shared_ptr<LoadedDirectory> source, const RecordList &list, std::uint16_t *handle,
             std::uint16_t *count, StatusBlock *status) {
    const ClientStyle style = source->directory.clientStyle;
    if (list.openReturnCode != 0) return report(style, status, list.openReturnCode);
    LoadedDirectory &loaded = *source;
    const std::uint16_t taken = takeHandle(kind, std::move(source), &list);
    if (taken == 0) return report(style, status, kNoFreeHandle);
    if (list.sharedPosition) sharedPositionOf(loaded, kind).store(0);
    *handle = taken;
    *count = static_cast<std::uint16_t>(list.reportedCount >= 0 ? static_cast<std::size_t>(list.reportedCount)
                                                                : list.records.size());
    return report(style, status, 0);
}

int nextRecord(ListKind kind, std::uint16_t handle, const unsigned char **record, StatusBlock *status) {
    OpenList &slot = openLists[handle];
    if (handle == 0 || slot.state.load(std::memory_order_acquire) != static_cast<unsigned char>(kind)) {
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
    OpenList &slot = openLists[handle];
    if (handle == 0 || !claim(slot, static_cast<unsigned char>(kind))) {
        setReturnCode(status, kNotAnOpenList);
        return kNotAnOpenList;
    }
    const std::int32_t code = slot.list->closeReturnCode;
    const ClientStyle style = slot.style;
    RecordBuffer buffer = std::move(slot.recordBuffer);
    std::shared_ptr<LoadedDirectory> released = std::move(slot.source);  // freed once the slot is given back
    slot.list = nullptr;
    slot.position = 0;
    slot.state.store(kFree, std::memory_order_release);
    if (buffer) {  // the list is closed before the buffer is kept, which can fail
        poisonRecordBuffer(buffer.get());  // a record kept past the close reads as poison
        keepRecordBuffer(std::move(buffer));
    }
    return report(style, status, code);
}

int unavailable(StatusBlock *status) {
    setReturnCode(status, kDirectoryUnavailable);
    return kDirectoryUnavailable;
}

}  // namespace standin
