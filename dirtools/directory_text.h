// The directory file the stand-in DirectoryClient reads, written from the
// records a client delivered, so that the stand-in reading it back holds the
// same bytes in every field.
#ifndef DIRBRIDGE_DIRTOOLS_DIRECTORY_TEXT_H
#define DIRBRIDGE_DIRTOOLS_DIRECTORY_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client_lists.h"

namespace dirtools {

// What a dump holds: the records whole, and what GetCurrentId answered.
struct DirectorySnapshot {
    std::vector<Record> mappingRecords;  // each kMappingRecordSize bytes
    std::vector<Record> entryRecords;    // each kEntryRecordSize bytes
    bool needsInitialize = false;        // the entry list opened only after InitializeClient
    std::int32_t currentIdReturnCode = 0;
    unsigned char currentId[8] = {};  // when currentIdReturnCode is 0
};

// A field of `capacity` bytes in the form that reads back as exactly those
// bytes. A text is read as its UTF-8 bytes, blank-filled to `blankFillTo`
// and zero-filled to `capacity`; so the shortest text that reads back the
// same is written, and {"hex": ...} when no text does (zero bytes, bytes that
// are not UTF-8, blanks that blank filling would not restore).
std::string fieldForm(const unsigned char *field, std::size_t capacity, std::size_t blankFillTo);

// Bytes as a JSON string, exactly; the caller makes sure they are UTF-8
// without a zero byte.
std::string jsonString(const unsigned char *bytes, std::size_t length);

// {"hex": "41 42"}: the bytes up to the last that is not zero.
std::string hexForm(const unsigned char *bytes, std::size_t length);

// {"bytes": {"hex": "..."}}: a record as its exact bytes, every one of them,
// those between and past its fields too.
std::string recordBytesForm(const Record &record);

// Strict UTF-8, as a JSON reader accepts it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isUtf8(const unsigned char *bytes, std::size_t length);

// How the directory file gives each record: by its fields (the bytes of a
// record that lie in no field are then not written, and read back as zero
// bytes), or as its exact bytes.
enum class RecordForm { Fields, Bytes };

// The whole directory file, one record a line.
std::string directoryFileText(const DirectorySnapshot &snapshot, RecordForm form = RecordForm::Fields);

}  // namespace dirtools

#endif
