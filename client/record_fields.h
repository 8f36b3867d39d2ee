// The fields of the two records, as the library compares them and as a
// directory file names them: one table each, which the library's widths, the
// stand-in's reading of a directory file and the dump's writing of one take
// from. Adding a field is one new row.
#ifndef DIRBRIDGE_CLIENT_RECORD_FIELDS_H
#define DIRBRIDGE_CLIENT_RECORD_FIELDS_H

#include <cstddef>

#include "directory_client.h"

namespace dirbridge {

// Widths count bytes of the VM's modified UTF-8, not characters.
constexpr std::size_t kCodeWidth = 8;
constexpr std::size_t kNameWidth = 21;

// The first argument of every OpenMappingList.
constexpr char kMappingSelector[] = "MAP";
static_assert(sizeof kMappingSelector <= 4, "the selector is at most four bytes");

// How a field's bytes are given: text blank-filled to its width (a missing
// field is all blanks), or one unsigned byte (a missing one is 0).
enum class FieldForm { BlankFilledText, UnsignedByte };

struct RecordField {
    const char *key;       // its name in a directory file
    std::size_t offset;    // its first byte in the record
    std::size_t width;     // the bytes a comparison reads; blank-filled up to here
    std::size_t capacity;  // the bytes a file may give it (the name text runs on)
    FieldForm form;
};

constexpr RecordField kMappingFields[] = {
    {"firstCode", kFirstCodeOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
    {"secondCode", kSecondCodeOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
    {"scopeCode", kScopeCodeOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
};

constexpr RecordField kEntryFields[] = {
    {"entryId", kEntryIdOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
    {"entryKind", kEntryKindOffset, 1, 1, FieldForm::UnsignedByte},
    {"entryName", kEntryNameOffset, kNameWidth, kEntryNameTextMax, FieldForm::BlankFilledText},
    {"kind6Id", kKind6IdOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
    {"overrideName", kOverrideNameOffset, kNameWidth, kNameWidth, FieldForm::BlankFilledText},
    {"overrideId", kOverrideIdOffset, kCodeWidth, kCodeWidth, FieldForm::BlankFilledText},
};

// Every field lies within its record.
constexpr bool fieldsFit(const RecordField *fields, std::size_t count, std::size_t recordSize) {
    for (std::size_t index = 0; index < count; ++index) {
        if (fields[index].width > fields[index].capacity) return false;
        if (fields[index].offset + fields[index].capacity > recordSize) return false;
    }
    return true;
}
static_assert(fieldsFit(kMappingFields, sizeof kMappingFields / sizeof kMappingFields[0], kMappingRecordSize),
              "the mapping fields lie within the record");
static_assert(fieldsFit(kEntryFields, sizeof kEntryFields / sizeof kEntryFields[0], kEntryRecordSize),
              "the entry fields lie within the record");

}  // namespace dirbridge

#endif
