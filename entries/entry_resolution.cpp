#include "entry_resolution.h"

#include <cstring>

#include "scoped_list.h"

namespace dirbridge {
namespace {

struct EntryListOperations {
    static void open(ListHandle *handle, ListCount *count, StatusBlock *status) {
        OpenEntryList(handle, count, status);
    }
    static void next(ListHandle handle, const unsigned char **record, StatusBlock *status) {
        NextEntry(handle, record, status);
    }
    static void close(ListHandle handle, StatusBlock *status) { CloseEntryList(handle, status); }
};

bool isDelimiter(unsigned char byte) {
    return byte != '\0' && std::strchr(kFieldDelimiters, byte) != nullptr;
}

// The name field at `offset`, as it is compared: normalised.
NameField normalisedName(const unsigned char *record, std::size_t offset) {
    NameField field;
    extractField(record, offset, &field);
    normaliseName(&field);
    return field;
}

// The identifier half of a rule: the id equals the override field, or the
// override is blank and the id equals entryId. Read in place: see
// fieldEqualsKey.
bool identifierMatches(const unsigned char *record, std::size_t overrideOffset, const CodeScanKey &id) {
    if (fieldEqualsKey(record, overrideOffset, id)) return true;
    return recordFieldIsBlank<kCodeWidth>(record, overrideOffset) && fieldEqualsKey(record, kEntryIdOffset, id);
}

// The four rules for entries of other kinds than 6, as the product of their
// halves: (A = F, or F blank and A = J) and (C = G, or G blank and C = I).
// The cheap identifier half goes first, so a scan normalises names only of
// entries whose identifier fits.
bool entryMatches(const unsigned char *record, const NameKey &name, const CodeScanKey &id) {
    if (!identifierMatches(record, kOverrideIdOffset, id)) return false;
    const NameField overrideName = normalisedName(record, kOverrideNameOffset);
    if (fieldsEqual<kNameWidth>(overrideName.bytes, name.bytes)) return true;
    if (!isBlankField<kNameWidth>(overrideName.bytes)) return false;
    const NameField entryName = normalisedName(record, kEntryNameOffset);
    return fieldsEqual<kNameWidth>(entryName.bytes, name.bytes);
}

// Every rule, of kind 6 or not, needs the id to equal entryId, overrideId or
// kind6Id. Testing that first decides most entries of a scan from two of the
// record's cache lines (entryId; overrideId and kind6Id lie together) without
// the kind byte's.
bool idIsAmongIdentifiers(const unsigned char *record, const CodeScanKey &id) {
    return fieldEqualsKey(record, kEntryIdOffset, id) || fieldEqualsKey(record, kOverrideIdOffset, id) ||
           fieldEqualsKey(record, kKind6IdOffset, id);
}

void takeNameText(const unsigned char *record, EntryAnswer *answer) {
    const unsigned char *text = record + kEntryNameOffset;
    std::size_t length = 0;
    while (length < kEntryNameTextMax && text[length] != '\0') ++length;
    std::memcpy(answer->nameText, text, length);
    answer->nameText[length] = '\0';
    answer->nameLength = length;
}

// Whether `id` is the client's current identifier. The buffer starts as
// zero bytes, which no key holds, so a call that fails without filling it
// never makes an identifier current; a failed call counts as no current
// identifier in any case.
bool isCurrentId(const CodeKey &id, StatusBlock *status) {
    char buffer[kCurrentIdBufferSize] = {};
    if (returnCodeOfCall(status, [&buffer, status] { GetCurrentId(buffer, status); }) != 0) return false;
    return fieldsEqual<kCodeWidth>(reinterpret_cast<const unsigned char *>(buffer), id.bytes);
}

}  // namespace

void normaliseName(NameField *field) {
    unsigned char *bytes = field->bytes;
    std::size_t position = 0;
    while (position < kNameWidth && isDelimiter(bytes[position])) ++position;
    if (position < kNameWidth && bytes[position] != '\0') {
        while (position < kNameWidth && bytes[position] != '\0' && !isDelimiter(bytes[position])) ++position;
        if (position < kNameWidth && bytes[position] != '\0') bytes[position] = '\0';
    }
    const std::size_t length = std::strlen(reinterpret_cast<const char *>(bytes));
    std::memset(bytes + length, ' ', kNameWidth - length);
}

void resolveEntry(const NameKey &name, const CodeKey &id, EntryAnswer *answer) {
    MethodStatus status;
    using ScopedEntryList = ScopedList<EntryListOperations>;
    ScopedEntryList list(&status.block);
    if (list.openInitializingOnce().returnCode != 0) return;
    // The id key in a local: the client never sees it, so it is loaded once
    // a record for the three identifier compares, not once a compare.
    const CodeScanKey idKey = scanKeyOf(id);
    const auto end = list.walk([&](const unsigned char *record) {
        if (!idIsAmongIdentifiers(record, idKey)) return false;
        if (record[kEntryKindOffset] == 6) {
            if (!identifierMatches(record, kKind6IdOffset, idKey)) return false;
            extractField(record, kEntryIdOffset, &answer->entryId);
            answer->outcome = ResolveOutcome::Kind6Matched;
            return true;
        }
        if (!entryMatches(record, name, idKey)) return false;
        takeNameText(record, answer);
        extractField(record, kEntryIdOffset, &answer->entryId);
        answer->outcome = ResolveOutcome::EntryMatched;
        return true;
    });
    if (end == ScopedEntryList::WalkEnd::Failed) return;  // closed on the way out; answered as an unreadable list
    list.close();
    if (end == ScopedEntryList::WalkEnd::Stopped) return;
    answer->outcome = isCurrentId(id, &status.block) ? ResolveOutcome::CurrentId : ResolveOutcome::NoMatch;
}

}  // namespace dirbridge
