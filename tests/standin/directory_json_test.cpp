// The stand-in's directory file: what a file gives, and what it says of a bad one.
#include <gtest/gtest.h>

#include <string>

#include "directory_client.h"
#include "directory_json.h"
#include "directory_source.h"

namespace {

// Parses directory texts and checks both the record bytes they produce and the exact complaint a
// faulty one earns. Each test hands a JSON text to parseDirectory, or a path to loadDirectoryFile,
// with a fresh Directory and error string. On success it compares raw record bytes at the field
// offsets through bytesAt; on failure it compares the message, which leads with the place of the
// fault in most cases. countingHex builds the long hex texts for records given whole.
std::string bytesAt(const standin::RecordList &list, std::size_t index, std::size_t offset, std::size_t width) {
    // The index is checked by at(), but offset and width are not, so both must stay within the
    // record. The explicit width keeps zero bytes in the result, which lets tests compare padding
    // too.
    return std::string(reinterpret_cast<const char *>(list.records.at(index).get()) + offset, width);
}

// Two padding rules meet here: a text is filled up with blanks, while hex bytes shorter than the
// field are followed by zeros. The second mapping record and the second entry leave keys out on
// purpose, to show the defaults.
TEST(DirectoryFile, TextIsBlankFilledAndHexIsExact) {
    standin::Directory directory;
    std::string error;
    ASSERT_TRUE(standin::parseDirectory(R"({
      "comment": "a comment may stand anywhere",
      "currentId": "U1",
      "mappingList": {"records": [
        {"firstCode": "A3", "secondCode": "B7", "scopeCode": "S1"},
        {"firstCode": {"hex": "41 42 00 43"}, "scopeCode": "ABCDEFGH"}
      ]},
      "entryList": {"needsInitialize": true, "entries": [
        {"entryId": "E1", "entryKind": 6, "entryName": "SMITH, JOHN", "kind6Id": "K6"},
        {"entryId": "E2", "entryName": "A NAME THAT RUNS ON PAST TWENTY-ONE BYTES"}
      ]}
    })", &directory, &error)) << error;
    const standin::RecordList &mappings = directory.mappingList;
    // Stops the test here if a record is missing, before any record is read by index.
    ASSERT_EQ(mappings.records.size(), 2u);
    EXPECT_EQ(bytesAt(mappings, 0, kFirstCodeOffset, 8), "A3      ");
    EXPECT_EQ(bytesAt(mappings, 0, kScopeCodeOffset, 8), "S1      ");
    // Four hex bytes fill positions 0 to 3, the zero among them included, and positions 4 to 7
    // become zero, not blank.
    EXPECT_EQ(bytesAt(mappings, 1, kFirstCodeOffset, 8), std::string("AB\0C\0\0\0\0", 8));
    EXPECT_EQ(bytesAt(mappings, 1, kSecondCodeOffset, 8), "        ");  // left out: blank
    // The second code ends at byte 15 and the scope begins at 36, so the gap is 20 bytes from 16.
    EXPECT_EQ(bytesAt(mappings, 0, 16, 20), std::string(20, '\0'));   // bytes of no field: zero
    const standin::RecordList &entries = directory.entryList;
    EXPECT_EQ(entries.records.at(0)[kEntryKindOffset], 6);
    // "SMITH, JOHN" is 11 bytes, so 10 blanks bring it to the 21 that are compared, and the 22nd
    // byte is the zero that ends the text.
    EXPECT_EQ(bytesAt(entries, 0, kEntryNameOffset, 22), std::string("SMITH, JOHN          \0", 22));
    EXPECT_EQ(bytesAt(entries, 0, kKind6IdOffset, 8), "K6      ");
    EXPECT_EQ(bytesAt(entries, 0, kOverrideNameOffset, 21), std::string(21, ' '));
    // This name is 41 bytes long. It is neither cut at 21 nor blank filled, and its ending zero is
    // the 42nd byte.
    EXPECT_EQ(bytesAt(entries, 1, kEntryNameOffset, 42), std::string("A NAME THAT RUNS ON PAST TWENTY-ONE BYTES\0", 42));
    EXPECT_TRUE(directory.needsInitialize);
    // The file does not mention this setting, nor the client style or the failure byte count
    // checked below, so these lines pin the defaults.
    EXPECT_TRUE(directory.initializeHelps);
    EXPECT_TRUE(directory.hasCurrentId);
    // The length is given because the identifier is compared as 8 bytes, with no reliance on a
    // zero after them.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(directory.currentId), 8), "U1      ");
    EXPECT_EQ(directory.clientStyle, standin::ClientStyle::Tidy);
    EXPECT_EQ(directory.currentIdBytesOnFailure, 0u);
}

TEST(DirectoryFile, NamesTheClientStyleForTheWholeFile) {
    // The byte count is independent of the style: a tidy client may have one as well. 12 is the
    // highest count accepted; 13 is refused in the table of bad files.
    const struct {
        const char *text;
        standin::ClientStyle style;
        std::size_t currentIdBytesOnFailure;
    } cases[] = {
        {R"({"clientStyle": "untidy", "currentIdBytesOnFailure": 12})", standin::ClientStyle::Untidy, 12},
        {R"({"clientStyle": "tidy", "currentIdBytesOnFailure": 3})", standin::ClientStyle::Tidy, 3},
    };
    for (const auto &c : cases) {
        standin::Directory directory;
        std::string error;
        ASSERT_TRUE(standin::parseDirectory(c.text, &directory, &error)) << error;
        EXPECT_EQ(directory.clientStyle, c.style) << c.text;
        EXPECT_EQ(directory.currentIdBytesOnFailure, c.currentIdBytesOnFailure) << c.text;
    }
}

// The message is matched as a part of the error in one test and as the whole of it in another, so
// a shortened message only suits the first.
struct BadFile {
    const char *text;
    const char *message;
};

TEST(DirectoryFile, ABadFileIsNamedByPlaceAndFault) {
    // Places are written as slash-separated paths, with array elements by index from 0. Numeric
    // limits are tried one step outside: 9 bytes for a field of 8, -1 and 256 for a kind, 65536
    // for a count.
    const BadFile cases[] = {
        {"{", "syntax error"},
        {"[]", "/: expected an object"},
        {R"({"mappingLists": {}})", "/mappingLists: unknown key"},
        {R"({"mappingList": {"records": {}}})", "/mappingList/records: expected an array"},
        {R"({"mappingList": {"records": [{"firstCode": "ABCDEFGHI"}]}})",
         "/mappingList/records/0/firstCode: text of 9 bytes is longer than the field's 8"},
        {R"({"mappingList": {"records": [{"firstCode": 7}]}})",
         "/mappingList/records/0/firstCode: expected a text or {\"hex\": \"...\"}"},
        {R"({"mappingList": {"records": [{"firstCode": {"hex": "4"}}]}})",
         "/mappingList/records/0/firstCode/hex: expected pairs of hex digits"},
        {R"({"mappingList": {"openReturnCode": "x"}})", "/mappingList/openReturnCode: expected a whole number"},
        {R"({"entryList": {"entries": [{"entryKind": 256}]}})",
         "/entryList/entries/0/entryKind: expected a whole number from 0 to 255"},
        {R"({"entryList": {"entries": [{"entryKind": -1}]}})",
         "/entryList/entries/0/entryKind: expected a whole number from 0 to 255"},
        {R"({"entryList": {"needsInitialize": 1}})", "/entryList/needsInitialize: expected true or false"},
        {R"({"entryList": {"nextFailure": {"at": 1}}})", "/entryList/nextFailure: expected both"},
        {R"({"mappingList": {"reportedCount": 65536}})",
         "/mappingList/reportedCount: expected a whole number from 0 to 65535"},
        {R"({"entryList": {"closeReturnCode": "x"}})", "/entryList/closeReturnCode: expected a whole number"},
        {R"({"entryList": {"sharedPosition": 1}})", "/entryList/sharedPosition: expected true or false"},
        {R"({"clientStyle": "messy"})", "/clientStyle: expected \"tidy\" or \"untidy\""},
        {R"({"clientStyle": true})", "/clientStyle: expected \"tidy\" or \"untidy\""},
        {R"({"mappingList": {"clientStyle": "untidy"}})", "/mappingList/clientStyle: unknown key"},
        {R"({"currentIdBytesOnFailure": 13})", "/currentIdBytesOnFailure: expected a whole number from 0 to 12"},
    };
    for (const BadFile &c : cases) {
        standin::Directory directory;
        std::string error;
        EXPECT_FALSE(standin::parseDirectory(c.text, &directory, &error)) << c.text;
        // Only a part has to match, since some entries give just the start or the gist of the
        // message.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
        // The error has to stay on one line, even when it reports a syntax error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// "41 42 ...": `count` bytes, the k-th of them k % 256, as pairs of hex digits.
std::string countingHex(std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t index = 0; index < count; ++index) {
        // The first operand is made a std::string so that adding a digit appends it; on a bare
        // literal it would move the pointer. Index 300 stands for the value 44: 44 / 16 gives '2',
        // 300 % 16 gives 12 and so 'C', hence "2C".
        hex += std::string(index ? " " : "") + kDigits[index % 256 / 16] + kDigits[index % 16];
    }
    return hex;
}

// A record given as its exact bytes holds them all, those between and past
// its fields too: a mapping record is 44 bytes, an entry record 503.
TEST(DirectoryFile, ARecordGivenAsItsBytesHoldsExactlyThem) {
    standin::Directory directory;
    std::string error;
    // The mapping list mixes a raw record with one given by fields, and the raw one also has a
    // comment, which is the one key shown to be accepted beside "bytes".
    ASSERT_TRUE(standin::parseDirectory(
        "{\"mappingList\": {\"records\": [{\"comment\": \"raw\", \"bytes\": {\"hex\": \"" + countingHex(44) +
            "\"}}, {\"firstCode\": \"A3\"}]}, \"entryList\": {\"entries\": [{\"bytes\": {\"hex\": \"" +
            countingHex(503) + "\"}}]}}",
        &directory, &error))
        << error;
    const struct {
        const standin::RecordList &list;
        std::size_t size;
    } lists[] = {{directory.mappingList, 44}, {directory.entryList, 503}};
    for (const auto &list : lists) {
        const unsigned char *record = list.list.records.at(0).get();
        for (std::size_t index = 0; index < list.size; ++index) {
            // Neighbouring bytes always differ in this pattern, so a byte shifted by one place
            // shows up. In the entry record the values start again at 0 from byte 256.
            ASSERT_EQ(record[index], index % 256) << "byte " << index << " of a record of " << list.size;
        }
    }
    EXPECT_EQ(bytesAt(directory.mappingList, 1, 0, 8), "A3      ");  // records by fields beside it
}

TEST(DirectoryFile, ARecordGivenAsItsBytesIsItsWholeLengthAndNothingElse) {
    // Several cases hold two faults, which fixes the order of the checks: "41" is also too short,
    // yet the forbidden neighbour is named first, whether it stands before or after "bytes".
    // Likewise "4G" is reported for its digits, not its length.
    const BadFile cases[] = {
        {R"({"mappingList": {"records": [{"bytes": {"hex": "41"}}]}})",
         "/mappingList/records/0/bytes/hex: expected the record's 44 bytes, not 1"},
        {R"({"entryList": {"entries": [{"bytes": {"hex": ""}}]}})",
         "/entryList/entries/0/bytes/hex: expected the record's 503 bytes, not 0"},
        {R"({"mappingList": {"records": [{"bytes": {"hex": "41"}, "firstCode": "A3"}]}})",
         "/mappingList/records/0/firstCode: not allowed beside \"bytes\""},
        {R"({"entryList": {"entries": [{"entryKind": 6, "bytes": {"hex": "41"}}]}})",
         "/entryList/entries/0/entryKind: not allowed beside \"bytes\""},
        {R"({"mappingList": {"records": [{"bytes": "41"}]}})",
         "/mappingList/records/0/bytes: expected {\"hex\": \"...\"}"},
        {R"({"mappingList": {"records": [{"bytes": {"hex": "4G"}}]}})",
         "/mappingList/records/0/bytes/hex: expected pairs of hex digits"},
    };
    for (const BadFile &c : cases) {
        standin::Directory directory;
        std::string error;
        EXPECT_FALSE(standin::parseDirectory(c.text, &directory, &error)) << c.text;
        // The whole message must match, so wording and byte counts are both pinned.
        EXPECT_EQ(error, c.message) << c.text;
    }
    // One byte over the 44 is refused rather than cut; the table above covers only records that
    // are too short.
    const std::string oneTooMany =
        "{\"mappingList\": {\"records\": [{\"bytes\": {\"hex\": \"" + countingHex(45) + "\"}}]}}";
    standin::Directory directory;
    std::string error;
    EXPECT_FALSE(standin::parseDirectory(oneTooMany, &directory, &error));
    EXPECT_EQ(error, "/mappingList/records/0/bytes/hex: expected the record's 44 bytes, not 45");
}

// A list of 65 536 records makes the whole directory unreadable; the message names the list.
TEST(DirectoryFile, AListOfMoreRecordsThanAListCanHoldIsNamed) {
    const struct {
        const char *list, *key, *message;
    } cases[] = {
        {"mappingList", "records",
         "/mappingList/records: 65536 records in the mapping list, more than the 65535 a list can hold"},
        {"entryList", "entries",
         "/entryList/entries: 65536 records in the entry list, more than the 65535 a list can hold"},
    };
    for (const auto &c : cases) {
        std::string text = std::string("{\"") + c.list + "\": {\"" + c.key + "\": [{}";
        // The text already holds one record, so counting from 1 adds 65535 more and makes 65536,
        // one past the limit. Empty objects are enough, because every field may be left out.
        for (int record = 1; record < 65536; ++record) text += ",{}";
        text += "]}}";
        standin::Directory directory;
        std::string error;
        EXPECT_FALSE(standin::parseDirectory(text, &directory, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(DirectoryFile, AZeroByteIsAFaultWhereverItStands) {
    const struct {
        std::string text, message;
    } cases[] = {
        {std::string("{}\0garbage", 10), "a zero byte at line 1, column 3: a directory file holds none"},
        {std::string("{\n  \"currentId\": \"U1\0\"\n}", 24),
         "a zero byte at line 2, column 19: a directory file holds none"},
    };
    for (const auto &c : cases) {
        standin::Directory directory;
        std::string error;
        EXPECT_FALSE(standin::parseDirectory(c.text, &directory, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(DirectoryFile, AMissingFileIsNamed) {
    standin::Directory directory;
    std::string error;
    EXPECT_FALSE(standin::loadDirectoryFile("/nonexistent/directory.json", &directory, &error));
    // rfind with start 0 can only match at the beginning, so this tests a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(error.rfind("/nonexistent/directory.json: cannot be read", 0), 0u) << error;
}

}  // namespace
