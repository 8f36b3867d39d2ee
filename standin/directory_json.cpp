#include "directory_json.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "directory_client.h"
#include "record_fields.h"

namespace standin {
namespace {

using nlohmann::json;

// One fault of the document; `place` is a path of keys and indexes.
struct Reader {
    std::string *error;

    bool fail(const std::string &place, const std::string &fault) {
        *error = (place.empty() ? std::string("/") : place) + ": " + fault;
        return false;
    }

    bool checkKeys(const json &object, const std::string &place, std::initializer_list<const char *> allowed) {
        if (!object.is_object()) return fail(place, "expected an object");
        for (auto item = object.begin(); item != object.end(); ++item) {
            bool known = item.key() == "comment";
            for (const char *name : allowed) known = known || item.key() == name;
            if (!known) return fail(place + "/" + item.key(), "unknown key");
        }
        return true;
    }

    bool readInteger(const json &value, const std::string &place, long long low, long long high, long long *out) {
        if (!value.is_number_integer()) return fail(place, "expected a whole number");
        // An unsigned number too large for long long is out of range whatever it is.
        const bool tooLarge = value.is_number_unsigned() &&
                              value.get<unsigned long long>() > static_cast<unsigned long long>(high);
        const long long number = tooLarge ? high : value.get<long long>();
        if (tooLarge || number < low || number > high) {
            return fail(place, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        }
        *out = number;
        return true;
    }

    bool readReturnCode(const json &value, const std::string &place, std::int32_t *out) {
        long long number;
        if (!readInteger(value, place, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), &number)) {
            return false;
        }
        *out = static_cast<std::int32_t>(number);
        return true;
    }

    bool readBoolean(const json &value, const std::string &place, bool *out) {
        if (!value.is_boolean()) return fail(place, "expected true or false");
        *out = value.get<bool>();
        return true;
    }

    bool readClientStyle(const json &value, const std::string &place, ClientStyle *out) {
        if (value == "tidy") {
            *out = ClientStyle::Tidy;
        } else if (value == "untidy") {
            *out = ClientStyle::Untidy;
        } else {
            return fail(place, "expected \"tidy\" or \"untidy\"");
        }
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    static bool isHexObject(const json &value) {
        return value.is_object() && value.size() == 1 && value.contains("hex") && value["hex"].is_string();
    }

    // The bytes of {"hex": "41 42"}: pairs of hex digits, blanks between them allowed.
    bool readHex(const json &value, const std::string &place, std::vector<unsigned char> *out) {
        const std::string &hex = value["hex"].get_ref<const std::string &>();
        out->clear();
        for (std::size_t i = 0; i < hex.size();) {
            if (hex[i] == ' ') {
                ++i;
                continue;
            }
            const int high = hexDigit(hex[i]);
            const int low = i + 1 < hex.size() ? hexDigit(hex[i + 1]) : -1;
            if (high < 0 || low < 0) return fail(place + "/hex", "expected pairs of hex digits");
            out->push_back(static_cast<unsigned char>(high * 16 + low));
            i += 2;
        }
        return true;
    }

    // A record given as its exact bytes, {"bytes": {"hex": "..."}}: the
    // record's whole length, and no named field beside it.
    bool readRecordBytes(const json &record, const std::string &place, std::size_t recordSize,
                         unsigned char *bytes) {
        for (auto item = record.begin(); item != record.end(); ++item) {
            if (item.key() != "bytes" && item.key() != "comment") {
                return fail(place + "/" + item.key(), "not allowed beside \"bytes\"");
            }
        }
        const json &value = record["bytes"];
        const std::string bytesPlace = place + "/bytes";
        if (!isHexObject(value)) return fail(bytesPlace, "expected {\"hex\": \"...\"}");
        std::vector<unsigned char> given;
        if (!readHex(value, bytesPlace, &given)) return false;
        if (given.size() != recordSize) {
            return fail(bytesPlace + "/hex", "expected the record's " + std::to_string(recordSize) + " bytes, not " +
                                                 std::to_string(given.size()));
        }
        std::memcpy(bytes, given.data(), recordSize);
        return true;
    }

    // A field: a text, stored as its UTF-8 bytes and blank-filled to
    // `blankFillTo`; or {"hex": "..."}, exactly those bytes, zero-filled.
    // At most `capacity` bytes either way.
    bool readField(const json &value, const std::string &place, std::size_t capacity, std::size_t blankFillTo,
                   unsigned char *field) {
        std::memset(field, 0, capacity);
        if (value.is_string()) {
            const std::string &text = value.get_ref<const std::string &>();
            if (text.size() > capacity) {
                return fail(place, "text of " + std::to_string(text.size()) + " bytes is longer than the field's " +
                                       std::to_string(capacity));
            }
            std::memcpy(field, text.data(), text.size());
            if (text.size() < blankFillTo) std::memset(field + text.size(), ' ', blankFillTo - text.size());
            return true;
        }
        if (isHexObject(value)) {
            std::vector<unsigned char> given;
            if (!readHex(value, place, &given)) return false;
            if (given.size() > capacity) {
                return fail(place + "/hex", "more bytes than the field's " + std::to_string(capacity));
            }
            std::copy(given.begin(), given.end(), field);
            return true;
        }
        return fail(place, "expected a text or {\"hex\": \"...\"}");
    }

    bool readListSwitches(const json &list, const std::string &place, RecordList *out) {
        if (list.contains("openReturnCode") &&
            !readReturnCode(list["openReturnCode"], place + "/openReturnCode", &out->openReturnCode)) {
            return false;
        }
        if (list.contains("nextFailure")) {
            const json &failure = list["nextFailure"];
            const std::string failurePlace = place + "/nextFailure";
            if (!checkKeys(failure, failurePlace, {"at", "returnCode"})) return false;
            if (!failure.contains("at") || !failure.contains("returnCode")) {
                return fail(failurePlace, "expected both \"at\" and \"returnCode\"");
            }
            long long at;
            if (!readInteger(failure["at"], failurePlace + "/at", 0, 65534, &at)) return false;
            out->nextFailureAt = static_cast<long>(at);
            if (!readReturnCode(failure["returnCode"], failurePlace + "/returnCode", &out->nextFailureReturnCode)) {
                return false;
            }
        }
        return readFaultSwitches(list, place, out);
    }

    // The faults a client check must see: a count that disagrees with the
    // records, a close that fails, lists that share one position.
    bool readFaultSwitches(const json &list, const std::string &place, RecordList *out) {
        long long count;
        if (list.contains("reportedCount")) {
            if (!readInteger(list["reportedCount"], place + "/reportedCount", 0, 65535, &count)) return false;
            out->reportedCount = static_cast<long>(count);
        }
        if (list.contains("closeReturnCode") &&
            !readReturnCode(list["closeReturnCode"], place + "/closeReturnCode", &out->closeReturnCode)) {
            return false;
        }
        return !list.contains("sharedPosition") ||
               readBoolean(list["sharedPosition"], place + "/sharedPosition", &out->sharedPosition);
    }

    // A record from its fields, as the table has them: a text field
    // blank-filled to its width (all blanks when missing), a byte field a
    // whole number from 0 to 255 (0 when missing).
    bool readRecord(const json &record, const std::string &place, const dirbridge::RecordField *fields,
                    std::size_t fieldCount, unsigned char *bytes) {
        if (!record.is_object()) return fail(place, "expected an object");
        for (auto item = record.begin(); item != record.end(); ++item) {
            bool known = item.key() == "comment";
            for (std::size_t index = 0; index < fieldCount; ++index) known = known || item.key() == fields[index].key;
            if (!known) return fail(place + "/" + item.key(), "unknown key");
        }
        for (std::size_t index = 0; index < fieldCount; ++index) {
            const dirbridge::RecordField &field = fields[index];
            const std::string fieldPlace = place + "/" + field.key;
            if (field.form == dirbridge::FieldForm::UnsignedByte) {
                long long value = 0;
                if (record.contains(field.key) && !readInteger(record[field.key], fieldPlace, 0, 255, &value)) {
                    return false;
                }
                bytes[field.offset] = static_cast<unsigned char>(value);
            } else if (!record.contains(field.key)) {
                std::memset(bytes + field.offset, ' ', field.width);
            } else if (!readField(record[field.key], fieldPlace, field.capacity, field.width, bytes + field.offset)) {
                return false;
            }
        }
        return true;
    }

    template <std::size_t N>
    bool readRecords(const json &list, const std::string &place, const char *listName, const char *key,
                     std::size_t recordSize, const dirbridge::RecordField (&fields)[N], RecordList *out) {
        if (!list.contains(key)) return true;
        const json &records = list[key];
        const std::string recordsPlace = place + "/" + key;
        if (!records.is_array()) return fail(recordsPlace, "expected an array");
        if (records.size() > 65535) {
            return fail(recordsPlace, std::to_string(records.size()) + " records in the " + listName +
                                          ", more than the 65535 a list can hold");
        }
        out->records.reserve(records.size());
        for (std::size_t index = 0; index < records.size(); ++index) {
            std::unique_ptr<unsigned char[]> record(new unsigned char[recordSize]());
            const json &given = records[index];
            const std::string recordPlace = recordsPlace + "/" + std::to_string(index);
            const bool read = given.is_object() && given.contains("bytes")
                                  ? readRecordBytes(given, recordPlace, recordSize, record.get())
                                  : readRecord(given, recordPlace, fields, N, record.get());
            if (!read) {
                return false;
            }
            out->records.push_back(std::move(record));
        }
        return true;
    }

    bool readDirectory(const json &root, Directory *out) {
        if (!checkKeys(root, "",
                       {"clientStyle", "mappingList", "entryList", "currentId", "currentIdReturnCode",
                        "currentIdBytesOnFailure"})) {
            return false;
        }
        if (root.contains("clientStyle") && !readClientStyle(root["clientStyle"], "/clientStyle", &out->clientStyle)) {
            return false;
        }
        if (root.contains("mappingList")) {
            const json &list = root["mappingList"];
            if (!checkKeys(list, "/mappingList",
                           {"openReturnCode", "nextFailure", "records", "reportedCount", "closeReturnCode",
                            "sharedPosition"}) ||
                !readListSwitches(list, "/mappingList", &out->mappingList) ||
                !readRecords(list, "/mappingList", "mapping list", "records", kMappingRecordSize,
                             dirbridge::kMappingFields, &out->mappingList)) {
                return false;
            }
        }
        if (root.contains("entryList")) {
            const json &list = root["entryList"];
            if (!checkKeys(list, "/entryList",
                           {"openReturnCode", "nextFailure", "needsInitialize", "initializeHelps", "entries",
                            "reportedCount", "closeReturnCode", "sharedPosition"}) ||
                !readListSwitches(list, "/entryList", &out->entryList) ||
                (list.contains("needsInitialize") &&
                 !readBoolean(list["needsInitialize"], "/entryList/needsInitialize", &out->needsInitialize)) ||
                (list.contains("initializeHelps") &&
                 !readBoolean(list["initializeHelps"], "/entryList/initializeHelps", &out->initializeHelps)) ||
                !readRecords(list, "/entryList", "entry list", "entries", kEntryRecordSize, dirbridge::kEntryFields,
                             &out->entryList)) {
                return false;
            }
        }
        if (root.contains("currentId")) {
            if (!readField(root["currentId"], "/currentId", dirbridge::kCodeWidth, dirbridge::kCodeWidth,
                           out->currentId)) {
                return false;
            }
            out->hasCurrentId = true;
        }
        if (root.contains("currentIdReturnCode") &&
            !readReturnCode(root["currentIdReturnCode"], "/currentIdReturnCode", &out->currentIdReturnCode)) {
            return false;
        }
        long long bytes;
        if (root.contains("currentIdBytesOnFailure")) {
            if (!readInteger(root["currentIdBytesOnFailure"], "/currentIdBytesOnFailure", 0,
                             static_cast<long long>(kCurrentIdBufferSize), &bytes)) {
                return false;
            }
            out->currentIdBytesOnFailure = static_cast<std::size_t>(bytes);
        }
        return true;
    }
};

}  // namespace

bool parseDirectory(const std::string &text, Directory *directory, std::string *error) {
    // The JSON reader takes a zero byte for the end of the document.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        const std::size_t lineStart = text.rfind('\n', zero);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + zero, '\n'));
        const std::size_t column = zero - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
        *error = "a zero byte at line " + std::to_string(line) + ", column " + std::to_string(column) +
                 ": a directory file holds none";
        return false;
    }
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error &fault) {
        // The fault with its place (line, column), without nlohmann's
        // "[json.exception...]" tag.
        const std::string message = fault.what();
        const std::size_t cut = message.find("] ");
        *error = cut == std::string::npos ? message : message.substr(cut + 2);
        return false;
    }
    Reader reader{error};
    return reader.readDirectory(root, directory);
}

}  // namespace standin
