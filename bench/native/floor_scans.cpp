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

}  // namespace

long findCodeScan(const unsigned char *scope, const unsigned char *code, std::size_t keyOffset) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    OpenMappingList(dirbridge::kMappingSelector, &handle, &count, &status);
    if (returnCodeOf(status) != 0) return kListUnreadable;
    long found = kNotFound;
    for (long index = 0; index < count; ++index) {
        const unsigned char *record;
        NextMapping(handle, &record, &status);
        if (returnCodeOf(status) != 0) {
            found = kListUnreadable;
            break;
        }
        if (codesEqual(record + keyOffset, code) && codesEqual(record + kScopeCodeOffset, scope)) {
            found = index;
            break;
        }
    }
    CloseMappingList(handle, &status);
    return found;
}

CodeTable::~CodeTable() { std::free(codes_); }

long collectCodesScan(const unsigned char *scope, std::size_t codeOffset, CodeTable *table) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    OpenMappingList(dirbridge::kMappingSelector, &handle, &count, &status);
    if (returnCodeOf(status) != 0) return kListUnreadable;
    table->codes_ = static_cast<char *>(std::malloc(count * (kCodeBytes + 1) + 1));
    bool unreadable = table->codes_ == nullptr;
    for (long index = 0; index < count && !unreadable; ++index) {
        const unsigned char *record;
        NextMapping(handle, &record, &status);
        if (returnCodeOf(status) != 0) {
            unreadable = true;
        } else if (codesEqual(record + kScopeCodeOffset, scope)) {
            char *slot = table->codes_ + table->count_++ * (kCodeBytes + 1);
            std::memcpy(slot, record + codeOffset, kCodeBytes);
            slot[kCodeBytes] = '\0';
        }
    }
    CloseMappingList(handle, &status);
    return unreadable ? kListUnreadable : table->count_;
}

long resolveEntryScan(const unsigned char *name, const unsigned char *id) {
    StatusBlock status;
    ListHandle handle;
    ListCount count;
    OpenEntryList(&handle, &count, &status);
    if (returnCodeOf(status) == kNeedsInitStatus) {
        InitializeClient(nullptr, nullptr, nullptr, &status);
        OpenEntryList(&handle, &count, &status);
    }
    if (returnCodeOf(status) != 0) return kListUnreadable;
    long found = kNotFound;
    for (long index = 0; index < count; ++index) {
        const unsigned char *record;
        NextEntry(handle, &record, &status);
        if (returnCodeOf(status) != 0) {
            found = kListUnreadable;
            break;
        }
        if (entryMatches(record, name, id)) {
            found = index;
            break;
        }
    }
    CloseEntryList(handle, &status);
    if (found != kNotFound) return found;
    char currentId[kCurrentIdBufferSize];
    GetCurrentId(currentId, &status);
    const bool isCurrent =
        returnCodeOf(status) == 0 && codesEqual(reinterpret_cast<const unsigned char *>(currentId), id);
    return isCurrent ? kCurrentId : kNotFound;
}

}  // namespace benchfloor
