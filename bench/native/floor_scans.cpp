#include "floor_scans.h"

#include <cstdlib>
#include <cstring>

#include "directory_client.h"
#include "mapping_queries.h"  // only for the selector the library opens its list with

namespace benchfloor {
namespace {

bool codesEqual(const unsigned char *left, const unsigned char *right) {
    return std::memcmp(left, right, kCodeBytes) == 0;
}

const unsigned char kBlanks[] = "                     ";  // as wide as a name

bool codeIsBlank(const unsigned char *code) { return codesEqual(code, kBlanks); }

bool isDelimiter(unsigned char byte) { return byte == ' ' || byte == ','; }

// A name field as the library compares it: its leading delimiters and first
// token, then blanks. Read in place; nothing past the field's first zero
// byte counts.
void normaliseName(const unsigned char *field, unsigned char *out) {
    std::size_t end = 0;
    while (end < kNameBytes && isDelimiter(field[end])) ++end;
    while (end < kNameBytes && field[end] != '\0' && !isDelimiter(field[end])) ++end;
    std::memcpy(out, field, end);
    std::memset(out + end, ' ', kNameBytes - end);
}

bool identifierMatches(const unsigned char *record, std::size_t overrideOffset, const unsigned char *id) {
    const unsigned char *overrideId = record + overrideOffset;
    return codesEqual(overrideId, id) || (codeIsBlank(overrideId) && codesEqual(record + kEntryIdOffset, id));
}

// Every rule needs the id to equal one of the three identifiers: tested
// first, from the two cache lines that hold them, as the library does.
bool idIsAmongIdentifiers(const unsigned char *record, const unsigned char *id) {
    return codesEqual(record + kEntryIdOffset, id) || codesEqual(record + kOverrideIdOffset, id) ||
           codesEqual(record + kKind6IdOffset, id);
}

bool entryMatches(const unsigned char *record, const unsigned char *name, const unsigned char *id) {
    if (record[kEntryKindOffset] == 6) return identifierMatches(record, kKind6IdOffset, id);
    if (!identifierMatches(record, kOverrideIdOffset, id)) return false;
    unsigned char field[kNameBytes];
    normaliseName(record + kOverrideNameOffset, field);
    if (std::memcmp(field, name, kNameBytes) == 0) return true;
    if (std::memcmp(field, kBlanks, kNameBytes) != 0) return false;
    normaliseName(record + kEntryNameOffset, field);
    return std::memcmp(field, name, kNameBytes) == 0;
}

// A field up to its first zero byte, at most `width` bytes, then a zero.
void copyText(const unsigned char *field, std::size_t width, char *out) {
    std::size_t length = 0;
    while (length < width && field[length] != '\0') ++length;
    std::memcpy(out, field, length);
    out[length] = '\0';
}

// Walks an open list: at most `records` nexts, each record handed to `visit`
// (true: stop there). Answers the index of the record it stopped at,
// kNotFound when it stopped at none, kListUnreadable at a failed next. One
// record pointer for the whole walk, null from the open on, as the list's
// description needs: a client may set it at the first next only and fill
// that record in place afterwards, so only a first next can succeed without
// having set it (a failure).
template <typename Next, typename Visit>
long walkRecords(ListHandle list, long records, StatusBlock *status, Next next, Visit visit) {
    const unsigned char *record = nullptr;
    if (records == 0) return kNotFound;
    setReturnCode(status, 0);
    next(list, &record, status);
    if (returnCodeOf(*status) != 0 || record == nullptr) return kListUnreadable;
    for (long left = records;;) {
        if (visit(record)) return records - left;
        if (--left == 0) return kNotFound;
        setReturnCode(status, 0);
        next(list, &record, status);
        if (returnCodeOf(*status) != 0) return kListUnreadable;
    }
}

}  // namespace

template <std::size_t keyOffset, std::size_t resultOffset>
long findCodeScan(const unsigned char *scope, const unsigned char *code, char *result) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    setReturnCode(&status, 0);
    OpenMappingList(dirbridge::kMappingSelector, &handle, &count, &status);
    if (returnCodeOf(status) != 0) return kListUnreadable;
    // Copies the client never sees, so that they stay in registers: it could
    // write `handle` and `count` at any later call.
    const ListHandle list = handle;
    // The keys too: the client could write them for all the compiler knows.
    unsigned char codeKey[kCodeBytes], scopeKey[kCodeBytes];
    std::memcpy(codeKey, code, kCodeBytes);
    std::memcpy(scopeKey, scope, kCodeBytes);
    const long found = walkRecords(list, count, &status, NextMapping, [&](const unsigned char *record) {
        if (!codesEqual(record + keyOffset, codeKey) || !codesEqual(record + kScopeCodeOffset, scopeKey)) return false;
        if (result) copyText(record + resultOffset, kCodeBytes, result);
        return true;
    });
    CloseMappingList(list, &status);
    return found;
}

CodeTable::~CodeTable() { std::free(codes_); }

template <std::size_t codeOffset>
long collectCodesScan(const unsigned char *scope, CodeTable *table) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    setReturnCode(&status, 0);
    OpenMappingList(dirbridge::kMappingSelector, &handle, &count, &status);
    if (returnCodeOf(status) != 0) return kListUnreadable;
    // Copies the client never sees, so that they stay in registers: it could
    // write `handle` and `count` at any later call.
    const ListHandle list = handle;
    const long records = count;
    // The table, its count and the key in locals, for the same reason.
    unsigned char scopeKey[kCodeBytes];
    std::memcpy(scopeKey, scope, kCodeBytes);
    unsigned char *const codes = static_cast<unsigned char *>(std::malloc(records * kCodeBytes + 1));
    long kept = 0;
    const auto keep = [&](const unsigned char *record) {
        if (codesEqual(record + kScopeCodeOffset, scopeKey)) {
            std::memcpy(codes + kept++ * kCodeBytes, record + codeOffset, kCodeBytes);
        }
        return false;
    };
    const bool unreadable = codes == nullptr || walkRecords(list, records, &status, NextMapping, keep) != kNotFound;
    CloseMappingList(list, &status);
    table->codes_ = codes;
    table->count_ = kept;
    return unreadable ? kListUnreadable : kept;
}

template long findCodeScan<kSecondCodeOffset, kFirstCodeOffset>(const unsigned char *, const unsigned char *, char *);
template long findCodeScan<kFirstCodeOffset, kSecondCodeOffset>(const unsigned char *, const unsigned char *, char *);
template long collectCodesScan<kFirstCodeOffset>(const unsigned char *, CodeTable *);
template long collectCodesScan<kSecondCodeOffset>(const unsigned char *, CodeTable *);

long resolveEntryScan(const unsigned char *name, const unsigned char *id, EntryFound *found) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    setReturnCode(&status, 0);
    OpenEntryList(&handle, &count, &status);
    if (returnCodeOf(status) == kNeedsInitStatus) {
        InitializeClient(nullptr, nullptr, nullptr, &status);
        setReturnCode(&status, 0);
        OpenEntryList(&handle, &count, &status);
    }
    if (returnCodeOf(status) != 0) return kListUnreadable;
    // Copies the client never sees, so that they stay in registers: it could
    // write `handle` and `count` at any later call.
    const ListHandle list = handle;
    // The id key too: the client could write it for all the compiler knows.
    unsigned char idKey[kCodeBytes];
    std::memcpy(idKey, id, kCodeBytes);
    const long at = walkRecords(list, count, &status, NextEntry, [&](const unsigned char *record) {
        if (!idIsAmongIdentifiers(record, idKey) || !entryMatches(record, name, idKey)) return false;
        if (found) {
            if (record[kEntryKindOffset] == 6) {
                found->nameText[0] = '\0';
            } else {
                copyText(record + kEntryNameOffset, kEntryNameTextMax, found->nameText);
            }
            copyText(record + kEntryIdOffset, kCodeBytes, found->entryId);
        }
        return true;
    });
    CloseEntryList(list, &status);
    if (at != kNotFound) return at;
    char currentId[kCurrentIdBufferSize];
    setReturnCode(&status, 0);
    GetCurrentId(currentId, &status);
    const bool isCurrent =
        returnCodeOf(status) == 0 && codesEqual(reinterpret_cast<const unsigned char *>(currentId), id);
    return isCurrent ? kCurrentId : kNotFound;
}

namespace {

// Opens a list through `open`, fetches every record with `next` and closes it
// with `close`, comparing nothing: the client's own cost of a walk.
template <typename Open, typename Next, typename Close>
long walkList(StatusBlock *status, Open open, Next next, Close close) {
    ListHandle handle;
    ListCount count;
    setReturnCode(status, 0);
    open(&handle, &count, status);
    if (returnCodeOf(*status) != 0) return kListUnreadable;
    // Copies the client never sees, so that they stay in registers: it could
    // write `handle` and `count` at any later call.
    const ListHandle list = handle;
    const long records = count;
    const long walked = walkRecords(list, records, status, next, [](const unsigned char *) { return false; });
    close(list, status);
    return walked == kNotFound ? records : kListUnreadable;
}

}  // namespace

long walkMappingList() {
    StatusBlock status;
    const auto open = [](ListHandle *handle, ListCount *count, StatusBlock *block) {
        OpenMappingList(dirbridge::kMappingSelector, handle, count, block);
    };
    return walkList(&status, open, NextMapping, CloseMappingList);
}

long walkEntryList(bool askCurrentId) {
    StatusBlock status;
    const long walked = walkList(&status, OpenEntryList, NextEntry, CloseEntryList);
    if (askCurrentId && walked != kListUnreadable) {
        char currentId[kCurrentIdBufferSize];
        setReturnCode(&status, 0);
        GetCurrentId(currentId, &status);
    }
    return walked;
}

}  // namespace benchfloor
