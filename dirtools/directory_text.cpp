/*
 * Builds the directory file as JSON text by hand, from the snapshot down to the single byte. A
 * record becomes one line, either field by field or as one run of hex digits. For a field, a
 * readable string is chosen only when reading it back would restore the same bytes, and hex
 * otherwise.
 */
#include "directory_text.h"

#include <cstdio>

#include "record_fields.h"
#include "utf8_sequence.h"

namespace dirtools {
namespace {

using dirbridge::kCodeWidth;
using dirbridge::utf8SequenceLength;

bool holdsZeroByte(const unsigned char *bytes, std::size_t length) {
    for (std::size_t index = 0; index < length; ++index) {
        if (bytes[index] == 0) return true;
    }
    return false;
}

// One record as a line of the file: its fields in the table's order.
template <std::size_t N>
std::string recordLine(const Record &record, const dirbridge::RecordField (&fields)[N]) {
    // The opening brace is the one character present before the first field, so a size above 1
    // means that a comma is due.
    std::string line = "{";
    for (const dirbridge::RecordField &field : fields) {
        if (line.size() > 1) line += ", ";
        line += "\"" + std::string(field.key) + "\": ";
        // A byte field is written as a plain number, 7 for the byte 0x07; the others go through
        // fieldForm with the width of their blank filling.
        line += field.form == dirbridge::FieldForm::UnsignedByte
                    ? std::to_string(record[field.offset])
                    : fieldForm(record.data() + field.offset, field.capacity, field.width);
    }
    return line + "}";
}

std::string mappingLine(const Record &record) { return recordLine(record, dirbridge::kMappingFields); }

std::string entryLine(const Record &record) { return recordLine(record, dirbridge::kEntryFields); }

std::string recordLines(const std::vector<Record> &records, RecordForm form,
                        std::string (*fieldsLine)(const Record &)) {
    std::string text;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Record &record = records[index];
        // fieldsLine is not called in the Bytes form, which needs no field table.
        const std::string line = form == RecordForm::Bytes ? recordBytesForm(record) : fieldsLine(record);
        // JSON allows no comma after the last element, and an empty list gives no lines at all.
        text += "      " + line + (index + 1 < records.size() ? ",\n" : "\n");
    }
    return text;
}

// "41 42 00": every one of the bytes, as pairs of hex digits.
std::string hexPairs(const unsigned char *bytes, std::size_t length) {
    std::string text;
    text.reserve(length * 3);
    for (std::size_t index = 0; index < length; ++index) {
        // Room for a blank, two digits and the closing zero.
        char pair[4];
        std::snprintf(pair, sizeof pair, index == 0 ? "%02X" : " %02X", bytes[index]);
        text += pair;
    }
    return text;
}

}  // namespace

bool isUtf8(const unsigned char *bytes, std::size_t length) {
    for (std::size_t position = 0; position < length;) {
        const std::size_t sequence = utf8SequenceLength(bytes + position, length - position);
        // Zero means no valid sequence starts here. It has to end the loop, since adding it to
        // position would never advance.
        if (sequence == 0) return false;
        position += sequence;
    }
    return true;
}

std::string jsonString(const unsigned char *bytes, std::size_t length) {
    std::string text = "\"";
    for (std::size_t index = 0; index < length; ++index) {
        const unsigned char byte = bytes[index];
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            text += escape;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "\"";
}

std::string hexForm(const unsigned char *bytes, std::size_t length) {
    while (length > 0 && bytes[length - 1] == 0) --length;  // zero filling restores them
    return "{\"hex\": \"" + hexPairs(bytes, length) + "\"}";
}

// Trailing zeros are kept here, unlike in hexForm, so the digits also give the record's full
// length.
std::string recordBytesForm(const Record &record) {
    return "{\"bytes\": {\"hex\": \"" + hexPairs(record.data(), record.size()) + "\"}}";
}

// Example with capacity 9 and blankFillTo 8: AB, six blanks and a zero byte become "AB", because
// filling restores the blanks. AB followed by seven zero bytes ends at 2, short of 8, and becomes
// {"hex": "41 42"}, since a text would come back with blanks.
std::string fieldForm(const unsigned char *field, std::size_t capacity, std::size_t blankFillTo) {
    std::size_t end = capacity;
    while (end > 0 && field[end - 1] == 0) --end;
    // A text shorter than blankFillTo comes back blank-filled, so the bytes
    // before the trailing zeros must reach at least that far.
    if (end < blankFillTo || holdsZeroByte(field, end) || !isUtf8(field, end)) return hexForm(field, capacity);
    std::size_t textEnd = end;
    // Blanks are dropped only when the text ends exactly at blankFillTo. In a longer text filling
    // adds nothing, so its trailing blanks have to be written out.
    if (end == blankFillTo) {
        while (textEnd > 0 && field[textEnd - 1] == ' ') --textEnd;  // blank filling restores them
    }
    return jsonString(field, textEnd);
}

std::string directoryFileText(const DirectorySnapshot &snapshot, RecordForm form) {
    std::string text = "{\n";
    text += form == RecordForm::Bytes
                ? "  \"comment\": \"written by dirclient-dump --raw: every record as DirectoryClient delivered it\",\n"
                : "  \"comment\": \"written by dirclient-dump: every field as DirectoryClient delivered it\",\n";
    if (snapshot.currentIdReturnCode == 0) {
        // Capacity and filling width are equal here, so an identifier that ends in a zero byte is
        // written as hex.
        text += "  \"currentId\": " + fieldForm(snapshot.currentId, kCodeWidth, kCodeWidth) + ",\n";
    } else {
        text += "  \"currentIdReturnCode\": " + std::to_string(snapshot.currentIdReturnCode) + ",\n";
    }
    text += "  \"mappingList\": {\n    \"records\": [\n";
    text += recordLines(snapshot.mappingRecords, form, mappingLine);
    text += "    ]\n  },\n";
    text += "  \"entryList\": {\n";
    text += std::string("    \"needsInitialize\": ") + (snapshot.needsInitialize ? "true" : "false") + ",\n";
    text += "    \"entries\": [\n";
    text += recordLines(snapshot.entryRecords, form, entryLine);
    text += "    ]\n  }\n}\n";
    return text;
}

}  // namespace dirtools
