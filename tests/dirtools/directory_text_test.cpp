// The form a dump gives each field, and that the stand-in reads every form
// back as exactly the field's bytes.
#include <gtest/gtest.h>

#include <string>

#include "directory_client.h"
#include "directory_json.h"
#include "directory_text.h"

namespace {

// The three ways a field is filled. Code and OverrideName are blank-filled over their whole width,
// 8 and 21 bytes; EntryName is blank-filled to 21 bytes only, with room for a longer text behind.
enum class Field { Code, OverrideName, EntryName };

struct FieldPlace {
    // capacity is how many bytes are read back and compared, blankFillTo how far a text is filled
    // up with blanks, and offset where the field starts in its record.
    std::size_t capacity, blankFillTo, offset;
    const char *listKey, *recordsKey, *fieldKey;
};

FieldPlace placeOf(Field field) {
    switch (field) {
        case Field::Code:
            return {8, 8, kFirstCodeOffset, "mappingList", "records", "firstCode"};
        case Field::OverrideName:
            return {21, 21, kOverrideNameOffset, "entryList", "entries", "overrideName"};
        case Field::EntryName:
            return {kEntryNameTextMax, 21, kEntryNameOffset, "entryList", "entries", "entryName"};
    }
    // Reached only by a value outside the enum.
    return {};
}

// The field's bytes as the stand-in reads them from a file giving `form`.
std::string readBack(Field field, const std::string &form) {
    const FieldPlace place = placeOf(field);
    // Builds a directory of one record with this one field: for Code and the form "A3" it is
    // {"mappingList": {"records": [{"firstCode": "A3"}]}}.
    const std::string text = std::string("{\"") + place.listKey + "\": {\"" + place.recordsKey + "\": [{\"" +
                             place.fieldKey + "\": " + form + "}]}}";
    standin::Directory directory;
    std::string error;
    // The parser's error is returned in place of the bytes, so the caller's comparison fails and
    // shows it.
    if (!standin::parseDirectory(text, &directory, &error)) return "does not read: " + error;
    const standin::RecordList &list = field == Field::Code ? directory.mappingList : directory.entryList;
    // The length is given because the field may hold zero bytes, which would end a C string early.
    // The string is a copy, so it outlives the directory.
    return std::string(reinterpret_cast<const char *>(list.records.at(0).get()) + place.offset, place.capacity);
}

struct FormCase {
    const char *about;
    Field field;
    std::string bytes;  // zero-filled to the field's capacity
    std::string form;
};

// 25 bytes: the last four blanks lie past the 21 that blank-filling supplies, so a text form has
// to spell them out.
const std::string kBlanksPast21 = std::string("SMITH") + std::string(20, ' ');

TEST(FieldForm, IsTheShortestFormThatReadsBackAsTheSameBytes) {
    // Text is chosen only if it reads back the same: valid UTF-8, no zero byte within it, and
    // blanks up to the fill width. "AB" followed by zeros would come back with blanks, so it
    // becomes hex 41 42, where zeros at the end are dropped and zeros within are kept. Literals
    // with an inner zero give their length, and "A\xC0\x80" "B    " is split because the B would
    // otherwise be read as a hex digit.
    const FormCase cases[] = {
        {"blank-filled text", Field::Code, "A3      ", "\"A3\""},
        {"blanks only", Field::Code, "        ", "\"\""},
        {"the whole width", Field::Code, "ABCDEFGH", "\"ABCDEFGH\""},
        {"leading and inner blanks", Field::Code, "  A B   ", "\"  A B\""},
        {"a zero byte within", Field::Code, std::string("AB\0C", 4), "{\"hex\": \"41 42 00 43\"}"},
        {"zero-filled", Field::Code, "AB", "{\"hex\": \"41 42\"}"},
        {"zero bytes only", Field::Code, "", "{\"hex\": \"\"}"},
        {"blanks then zeros", Field::Code, "AB    ", "{\"hex\": \"41 42 20 20 20 20\"}"},
        {"two-byte UTF-8", Field::Code, "M\xC3\xBCller ", "\"M\xC3\xBCller\""},
        {"four-byte UTF-8", Field::Code, "\xF0\x9F\x98\x80    ", "\"\xF0\x9F\x98\x80\""},
        {"a stray continuation byte", Field::Code, "\xB8\x80xyz   ", "{\"hex\": \"B8 80 78 79 7A 20 20 20\"}"},
        {"a surrogate, as modified UTF-8 has it", Field::Code, "AB\xED\xA0\xBD\xED\xB8\x80",
         "{\"hex\": \"41 42 ED A0 BD ED B8 80\"}"},
        {"an overlong zero", Field::Code, "A\xC0\x80" "B    ", "{\"hex\": \"41 C0 80 42 20 20 20 20\"}"},
        {"past U+10FFFF", Field::Code, "\xF4\x90\x80\x80    ", "{\"hex\": \"F4 90 80 80 20 20 20 20\"}"},
        {"a character cut by the width", Field::Code, "ABCDEF\xE2\x82", "{\"hex\": \"41 42 43 44 45 46 E2 82\"}"},
        {"quote, backslash, control byte", Field::Code, "\"\\\x01     ", "\"\\\"\\\\\\u0001\""},
        {"a blank-filled name", Field::OverrideName, "SMITH, JOHN          ", "\"SMITH, JOHN\""},
        {"a zero-filled name", Field::OverrideName, "SMITH", "{\"hex\": \"53 4D 49 54 48\"}"},
        {"an entry name within 21 bytes", Field::EntryName, "SMITH, JOHN          ", "\"SMITH, JOHN\""},
        {"an entry name whose blanks run past 21 bytes", Field::EntryName, kBlanksPast21, "\"" + kBlanksPast21 + "\""},
        {"an entry name zero-filled within 21 bytes", Field::EntryName, "SMITH", "{\"hex\": \"53 4D 49 54 48\"}"},
        {"bytes after a zero", Field::EntryName, std::string("AB\0XY", 5), "{\"hex\": \"41 42 00 58 59\"}"},
    };
    for (const FormCase &c : cases) {
        const FieldPlace place = placeOf(c.field);
        std::string bytes = c.bytes;
        // Fills up with zeros, not blanks: "AB" becomes two letters and six zero bytes, so
        // blank-filled cases must write out their blanks.
        bytes.resize(place.capacity, '\0');
        const auto *field = reinterpret_cast<const unsigned char *>(bytes.data());
        const std::string form = dirtools::fieldForm(field, place.capacity, place.blankFillTo);
        EXPECT_EQ(form, c.form) << c.about;
        // Checked apart from the form: an expected form that reads back as other bytes would mean
        // the dump loses data.
        EXPECT_EQ(readBack(c.field, form), bytes) << c.about;
    }
}

TEST(FieldForm, AnEntryNameOf255BytesReadsBackWhole) {
    std::string name;
    while (name.size() < kEntryNameTextMax) name += "NAME ";
    // Cuts the name to the exact maximum. At 255 bytes it is 51 times "NAME " and ends in a blank,
    // which the form must keep, as it lies past byte 21.
    name.resize(kEntryNameTextMax);
    const std::string form = dirtools::fieldForm(reinterpret_cast<const unsigned char *>(name.data()),
                                                 kEntryNameTextMax, 21);
    // A leading quote means text; the hex form starts with a brace.
    EXPECT_EQ(form.front(), '"');
    EXPECT_EQ(readBack(Field::EntryName, form), name);
}

// A raw dump's record: every byte, the zero bytes at its end too, reads back
// as the record.
TEST(RecordBytesForm, ReadsBackAsTheWholeRecord) {
    dirtools::Record record(44, 0);
    record[0] = 0x41;
    // A byte that belongs to neither field, so no form of single fields would carry it.
    record[20] = 0xFF;  // between secondCode and scopeCode
    const std::string form = dirtools::recordBytesForm(record);
    // 44 bytes take two digits each and 43 blanks between them, 44 * 3 - 1 = 131 characters inside
    // the wrapper. Unlike in a field's hex form, the zeros at the end are written out.
    EXPECT_EQ(form.size(), std::string("{\"bytes\": {\"hex\": \"\"}}").size() + 44 * 3 - 1) << form;
    standin::Directory directory;
    std::string error;
    ASSERT_TRUE(standin::parseDirectory("{\"mappingList\": {\"records\": [" + form + "]}}", &directory, &error))
        << error;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(directory.mappingList.records.at(0).get()), 44),
              std::string(record.begin(), record.end()));
}

}  // namespace
