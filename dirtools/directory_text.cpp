#include "directory_text.h"

#include <cstdio>

#include "native_frame.h"

namespace dirtools {
namespace {

using dirbridge::kCodeWidth;
using dirbridge::kNameWidth;

// The longest sequence at `bytes` that is one UTF-8 character: its length,
// or 0 when none starts there.
std::size_t utf8SequenceLength(const unsigned char *bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;   // overlong below U+0800
        if (lead == 0xED) secondHigh = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;   // overlong below U+10000
        if (lead == 0xF4) secondHigh = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh) return 0;
    for (std::size_t index = 2; index < length; ++index) {
        if (bytes[index] < 0x80 || bytes[index] > 0xBF) return 0;
    }
    return length;
}

bool holdsZeroByte(const unsigned char *bytes, std::size_t length) {
    for (std::size_t index = 0; index < length; ++index) {
        if (bytes[index] == 0) return true;
    }
    return false;
}

std::string codeField(const Record &record, std::size_t offset) {
    return fieldForm(record.data() + offset, kCodeWidth, kCodeWidth);
}

std::string nameField(const Record &record, std::size_t offset, std::size_t capacity) {
    return fieldForm(record.data() + offset, capacity, kNameWidth);
}

std::string mappingLine(const Record &record) {
    return "{\"firstCode\": " + codeField(record, kFirstCodeOffset) +
           ", \"secondCode\": " + codeField(record, kSecondCodeOffset) +
           ", \"scopeCode\": " + codeField(record, kScopeCodeOffset) + "}";
}

std::string entryLine(const Record &record) {
    return "{\"entryId\": " + codeField(record, kEntryIdOffset) +
           ", \"entryKind\": " + std::to_string(record[kEntryKindOffset]) +
           ", \"entryName\": " + nameField(record, kEntryNameOffset, kEntryNameTextMax) +
           ", \"kind6Id\": " + codeField(record, kKind6IdOffset) +
           ", \"overrideName\": " + nameField(record, kOverrideNameOffset, kNameWidth) +
           ", \"overrideId\": " + codeField(record, kOverrideIdOffset) + "}";
}

std::string recordLines(const std::vector<Record> &records, RecordForm form,
                        std::string (*fieldsLine)(const Record &)) {
    std::string text;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Record &record = records[index];
        const std::string line = form == RecordForm::Bytes ? recordBytesForm(record) : fieldsLine(record);
        text += "      " + line + (index + 1 < records.size() ? ",\n" : "\n");
    }
    return text;
}

// "41 42 00": every one of the bytes, as pairs of hex digits.
std::string hexPairs(const unsigned char *bytes, std::size_t length) {
    std::string text;
    text.reserve(length * 3);
    for (std::size_t index = 0; index < length; ++index) {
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

std::string recordBytesForm(const Record &record) {
    return "{\"bytes\": {\"hex\": \"" + hexPairs(record.data(), record.size()) + "\"}}";
}

std::string fieldForm(const unsigned char *field, std::size_t capacity, std::size_t blankFillTo) {
    std::size_t end = capacity;
    while (end > 0 && field[end - 1] == 0) --end;
    // A text shorter than blankFillTo comes back blank-filled, so the bytes
    // before the trailing zeros must reach at least that far.
    if (end < blankFillTo || holdsZeroByte(field, end) || !isUtf8(field, end)) return hexForm(field, capacity);
    std::size_t textEnd = end;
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
