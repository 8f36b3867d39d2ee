/*
 * Serves two in-memory lists, mappings and entries, through the client's own C functions. Each
 * exported function picks its list and hands it to open, next or close in namespace fake, which
 * log the call by name, count it, apply the failure the test set up and answer through
 * standin::report in the current style. One process-wide FakeClient holds the settings and the
 * counts, and a second singleton does the same for the scratch allocator at the end. Both last
 * until reset() replaces their contents, and neither is locked, so one thread at a time may use
 * them.
 */
#include "fake_client.h"

#include <cstdlib>
#include <cstring>

#include "directory_client.h"
#include "scratch.h"

namespace fake {

FakeClient &client() {
    static FakeClient instance;
    return instance;
}

void reset() {
    // Assignment replaces the contents in place: references from client() stay valid, but pointers
    // into the old records or record buffers dangle.
    client() = FakeClient();
    scratch() = FakeScratch();
}

std::string blankFilled(const std::string &text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

void putBytes(Record *record, std::size_t offset, const std::string &bytes) {
    // Nothing here checks the size: offset plus the length of `bytes` must lie within the record.
    std::memcpy(record->data() + offset, bytes.data(), bytes.size());
}

Record mappingRecord(const std::string &first, const std::string &second, const std::string &scope) {
    Record record(kMappingRecordSize, 0);
    putBytes(&record, kFirstCodeOffset, blankFilled(first, 8));
    putBytes(&record, kSecondCodeOffset, blankFilled(second, 8));
    putBytes(&record, kScopeCodeOffset, blankFilled(scope, 8));
    return record;
}

Record entryRecord(const EntryFields &fields) {
    Record record(kEntryRecordSize, 0);
    putBytes(&record, kEntryIdOffset, blankFilled(fields.entryId, 8));
    record[kEntryKindOffset] = fields.entryKind;
    // A name of 21 bytes or more gets no blanks: one of 30 bytes is written as 30, and the
    // record's zeros follow it.
    putBytes(&record, kEntryNameOffset,
             fields.entryName.size() < 21 ? blankFilled(fields.entryName, 21) : fields.entryName.substr(0, 255));
    putBytes(&record, kKind6IdOffset, blankFilled(fields.kind6Id, 8));
    putBytes(&record, kOverrideNameOffset, blankFilled(fields.overrideName, 21));
    putBytes(&record, kOverrideIdOffset, blankFilled(fields.overrideId, 8));
    return record;
}

FakeScratch &scratch() {
    static FakeScratch instance;
    return instance;
}

namespace {

bool untidy() { return client().style == standin::ClientStyle::Untidy; }

int report(StatusBlock *status, std::int32_t code) { return standin::report(client().style, status, code); }

int open(FakeList &list, const char *name, std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    client().calls.push_back(name);
    const std::size_t attempt = static_cast<std::size_t>(list.opens++);
    // Failed opens count as attempts too: with openCodes {5, 0} the first open answers 5 and the
    // second succeeds.
    const std::int32_t code = attempt < list.openCodes.size() ? list.openCodes[attempt] : 0;
    // A failed open leaves the handle, the count and the list's state as they were.
    if (code != 0) return report(status, code);
    list.isOpen = true;
    // Positions start again with each successful open, so failNextAt counts within the current
    // list, while opens and closes run on.
    list.nexts = 0;
    list.pointersOnEntry.clear();
    list.pointersOnExit.clear();
    if (untidy()) standin::poisonRecordBuffer(list.recordBuffer.data());
    *handle = 7;
    *count = static_cast<std::uint16_t>(list.records.size());
    return report(status, 0);
}

int failNext(FakeList &list, const unsigned char **record, StatusBlock *status, std::int32_t code) {
    if (!list.decoy.empty()) {
        *record = list.decoy.data();
    } else if (untidy()) {
        *record = standin::decoyRecord(list.recordBuffer.data());
    }
    return report(status, code);
}

int nextRecord(FakeList &list, const unsigned char **record, StatusBlock *status) {
    // The position is used up even when this next fails: with failNextAt 1 and three records, the
    // calls give record 0, the failure, then record 2.
    const long position = list.nexts++;
    // Tested before the range check, so a planned failure keeps its own code even past the last
    // record.
    if (position == list.failNextAt) return failNext(list, record, status, list.nextFailureCode);
    if (!list.isOpen || position >= static_cast<long>(list.records.size())) return failNext(list, record, status, 88);
    const Record &stored = list.records[static_cast<std::size_t>(position)];
    switch (list.recordPointer) {
        case RecordPointer::EveryNext:
            *record = untidy() ? standin::handOutRecord(list.recordBuffer.data(), stored.data(), stored.size())
                               : stored.data();
            break;
        case RecordPointer::FirstNextOnly: {
            // The buffer is filled in either style, but a caller that sets its pointer to null
            // before the second next gets null back.
            const unsigned char *filled =
                standin::handOutRecord(list.recordBuffer.data(), stored.data(), stored.size());
            if (position == 0) *record = filled;
            break;
        }
        case RecordPointer::Never:
            break;
    }
    return report(status, 0);
}

int next(FakeList &list, const char *name, const unsigned char **record, StatusBlock *status) {
    client().calls.push_back(name);
    // The caller's pointer is read before anything is written, so it must be initialised even for
    // a next that fails.
    list.pointersOnEntry.push_back(*record);
    const int answer = nextRecord(list, record, status);
    list.pointersOnExit.push_back(*record);
    return answer;
}

int close(FakeList &list, const char *name, StatusBlock *status) {
    client().calls.push_back(name);
    ++list.closes;
    // Must come before isOpen is cleared; a second close in a row counts here as well.
    if (!list.isOpen) ++list.closesOfUnopened;
    list.isOpen = false;
    if (untidy()) standin::poisonRecordBuffer(list.recordBuffer.data());
    return report(status, list.closeCode);
}

}  // namespace
}  // namespace fake

extern "C" {

int OpenMappingList(const void *selector, std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    fake::client().lastSelector = static_cast<const char *>(selector);
    return fake::open(fake::client().mappings, "OpenMappingList", handle, count, status);
}

// The handle is unused: the function called decides which list is meant.
int NextMapping(std::uint16_t, const unsigned char **record, StatusBlock *status) {
    return fake::next(fake::client().mappings, "NextMapping", record, status);
}

int CloseMappingList(std::uint16_t, StatusBlock *status) {
    return fake::close(fake::client().mappings, "CloseMappingList", status);
}

int OpenEntryList(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    return fake::open(fake::client().entries, "OpenEntryList", handle, count, status);
}

int NextEntry(std::uint16_t, const unsigned char **record, StatusBlock *status) {
    return fake::next(fake::client().entries, "NextEntry", record, status);
}

int CloseEntryList(std::uint16_t, StatusBlock *status) {
    return fake::close(fake::client().entries, "CloseEntryList", status);
}

int GetCurrentId(char *buffer12, StatusBlock *status) {
    fake::FakeClient &client = fake::client();
    client.calls.push_back("GetCurrentId");
    ++client.currentIdCalls;
    standin::fillCurrentId(buffer12, reinterpret_cast<const unsigned char *>(client.currentId.data()),
                           client.currentIdCode == 0 ? kCurrentIdBufferSize : client.currentIdBytesOnFailure);
    // Follows the fill so that the tail's bytes stand. It starts after the 8-byte identifier and
    // may hold 4 bytes at most in a 12-byte buffer.
    if (client.currentIdCode == 0) std::memcpy(buffer12 + 8, client.currentIdTail.data(), client.currentIdTail.size());
    return fake::report(status, client.currentIdCode);
}

int InitializeClient(void *first, void *second, void *third, StatusBlock *status) {
    fake::client().calls.push_back("InitializeClient");
    // The three pointers are kept for comparison and not read through.
    fake::client().initializeArguments.push_back({first, second, third});
    ++fake::client().initializes;
    return fake::report(status, standin::initializeReturnCode(fake::client().style));
}

}  // extern "C"

namespace dirbridge {

void *allocateScratch(std::size_t bytes) {
    fake::FakeScratch &scratch = fake::scratch();
    // A refused request returns before the count, so allocations leaves it out.
    if (scratch.fail) return nullptr;
    ++scratch.allocations;
    return std::malloc(bytes);
}

void releaseScratch(void *storage) {
    // Releasing null is allowed and not counted, so the two counts can be compared to find a block
    // that was not released.
    if (storage) ++fake::scratch().releases;
    std::free(storage);
}

}  // namespace dirbridge
