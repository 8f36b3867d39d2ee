// A dump of the stand-in serving X gives Y: the stand-in holds the same
// field bytes for Y as for X, answers each of the five queries alike for a
// table of arguments, and a dump of Y gives Y again. A dump is served in the
// tidy client style, so an untidy X must answer as its tidy Y does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "directory_client.h"
#include "directory_dump.h"
#include "directory_json.h"
#include "directory_source.h"
#include "directory_text.h"
#include "entry_resolution.h"
#include "mapping_queries.h"
#include "served_directory.h"

namespace {

using namespace dirbridge;

struct Arguments {
    std::set<std::string> scopes, codes, names, ids;
};

// A Java argument holds no zero byte: a field gives the bytes before its first.
std::string argumentFrom(const unsigned char *record, std::size_t offset, std::size_t width) {
    const char *bytes = reinterpret_cast<const char *>(record) + offset;
    return std::string(bytes, strnlen(bytes, width));
}

// A fixed table, and every field the directory's records hold.
Arguments argumentsFor(const standin::Directory &directory) {
    Arguments arguments{{"S1", "S2", "S3", "S4", "", "NOPE", "ABCDEFGHIJ"},
                        {"A3", "B7", "B8", "", "?", "ABCDEFGHIJ"},
                        {"SMITH", "JONES", "JONES-TAYLOR", "", "NOBODY"},
                        {"E0000001", "X0000002", "K0000003", "U0000001", "", "E9999999"}};
    for (const auto &record : directory.mappingList.records) {
        for (std::size_t offset : {kFirstCodeOffset, kSecondCodeOffset}) {
            arguments.codes.insert(argumentFrom(record.get(), offset, kCodeWidth));
        }
        arguments.scopes.insert(argumentFrom(record.get(), kScopeCodeOffset, kCodeWidth));
    }
    for (const auto &record : directory.entryList.records) {
        for (std::size_t offset : {kEntryIdOffset, kKind6IdOffset, kOverrideIdOffset}) {
            arguments.ids.insert(argumentFrom(record.get(), offset, kCodeWidth));
        }
        for (std::size_t offset : {kEntryNameOffset, kOverrideNameOffset}) {
            arguments.names.insert(argumentFrom(record.get(), offset, kNameWidth));
        }
    }
    return arguments;
}

template <std::size_t W>
FixedKey<W> keyOf(const std::string &argument) {
    FixedKey<W> key;
    padKey(argument.c_str(), &key);
    return key;
}

std::string textOf(const CodeField &field) { return reinterpret_cast<const char *>(field.bytes); }

std::string listingAnswer(bool (*listing)(const CodeKey &, CollectedCodes *), const CodeKey &scope) {
    CollectedCodes codes;
    if (!listing(scope, &codes)) return "null";
    std::string answer;
    for (std::size_t index = 0; index < codes.count(); ++index) answer += "[" + textOf(codes.code(index)) + "]";
    return answer;
}

// The outcome, and the name text and identifier that a match gives.
std::string entryAnswer(const std::string &name, const std::string &id, std::size_t *found) {
    EntryAnswer answer;
    resolveEntry(keyOf<kNameWidth>(name), keyOf<kCodeWidth>(id), &answer);
    std::string text = std::to_string(static_cast<int>(answer.outcome));
    if (answer.outcome == ResolveOutcome::EntryMatched) {
        text += " " + std::string(reinterpret_cast<const char *>(answer.nameText), answer.nameLength);
    }
    if (answer.outcome == ResolveOutcome::EntryMatched || answer.outcome == ResolveOutcome::Kind6Matched) {
        text += " " + textOf(answer.entryId);
        ++*found;
    }
    return text;
}

// Every query's answer for every argument, one line each; `found` counts
// the answers that a record gave.
std::vector<std::string> answersFor(const Arguments &arguments, std::size_t *found) {
    std::vector<std::string> answers;
    *found = 0;
    for (const std::string &scope : arguments.scopes) {
        const CodeKey scopeKey = keyOf<kCodeWidth>(scope);
        for (const std::string &code : arguments.codes) {
            const CodeKey codeKey = keyOf<kCodeWidth>(code);
            CodeField first, second;
            const bool foundFirst = findFirstCode(scopeKey, codeKey, &first);
            const bool foundSecond = findSecondCode(scopeKey, codeKey, &second);
            *found += foundFirst + foundSecond;
            const std::string call = "(" + scope + ", " + code + ") = ";
            answers.push_back("findFirstCode" + call + (foundFirst ? textOf(first) : kDefaultText));
            answers.push_back("findSecondCode" + call + (foundSecond ? textOf(second) : kDefaultText));
        }
        answers.push_back("listFirstCodes(" + scope + ") = " + listingAnswer(listFirstCodes, scopeKey));
        answers.push_back("listSecondCodes(" + scope + ") = " + listingAnswer(listSecondCodes, scopeKey));
    }
    for (const std::string &name : arguments.names) {
        for (const std::string &id : arguments.ids) {
            answers.push_back("resolveEntry(" + name + ", " + id + ") = " + entryAnswer(name, id, found));
        }
    }
    StatusBlock status{};
    char currentId[kCurrentIdBufferSize] = {};
    GetCurrentId(currentId, &status);
    answers.push_back("GetCurrentId = " + std::to_string(returnCodeOf(status)) + " " + std::string(currentId, 8));
    return answers;
}

std::string dumpServed(dirtools::RecordForm form = dirtools::RecordForm::Fields) {
    dirtools::DirectorySnapshot snapshot;
    std::string failure;
    EXPECT_TRUE(dirtools::readDirectory(dirtools::linkedClientOperations(), &snapshot, &failure)) << failure;
    return dirtools::directoryFileText(snapshot, form);
}

void expectSameRecords(const standin::RecordList &x, const standin::RecordList &y, std::size_t recordSize) {
    ASSERT_EQ(x.records.size(), y.records.size());
    for (std::size_t index = 0; index < x.records.size(); ++index) {
        EXPECT_EQ(std::memcmp(x.records[index].get(), y.records[index].get(), recordSize), 0) << "record " << index;
    }
}

class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, TheDumpServesTheSameAnswersAndDumpsToItself) {
    const std::string x = GetParam();
    standin::Directory xDirectory, yDirectory;
    std::string error;
    ASSERT_TRUE(standin::loadDirectoryFile(x, &xDirectory, &error)) << error;
    served::serveFile(x);
    const std::string y = dumpServed();
    ASSERT_TRUE(standin::parseDirectory(y, &yDirectory, &error)) << error << "\n" << y;
    expectSameRecords(xDirectory.mappingList, yDirectory.mappingList, kMappingRecordSize);
    expectSameRecords(xDirectory.entryList, yDirectory.entryList, kEntryRecordSize);
    EXPECT_EQ(xDirectory.needsInitialize, yDirectory.needsInitialize);

    const Arguments arguments = argumentsFor(xDirectory);
    std::size_t foundInX, foundInY;
    const std::vector<std::string> xAnswers = answersFor(arguments, &foundInX);
    // Y dumped before it is queried: a query's InitializeClient would hold
    // for the rest of the process, and the dump would see no -1445.
    const std::string yPath = served::serveText("dump.json", y);
    EXPECT_EQ(dumpServed(), y);
    EXPECT_EQ(served::readFile(yPath), y);
    const std::vector<std::string> yAnswers = answersFor(arguments, &foundInY);
    ASSERT_EQ(xAnswers.size(), yAnswers.size());
    for (std::size_t index = 0; index < xAnswers.size(); ++index) EXPECT_EQ(xAnswers[index], yAnswers[index]);
    EXPECT_GT(foundInX, 0u) << "the arguments find nothing: the comparison would show nothing";
    EXPECT_EQ(foundInX, foundInY);
}

// A raw dump keeps every byte of every record, those in no field too (the
// records of a file given by fields hold zero bytes there), and a raw dump of
// the stand-in serving it is the same file again.
TEST_P(RoundTrip, TheRawDumpKeepsEveryByteAndDumpsToItself) {
    standin::Directory xDirectory, yDirectory;
    std::string error;
    ASSERT_TRUE(standin::loadDirectoryFile(GetParam(), &xDirectory, &error)) << error;
    served::serveFile(GetParam());
    const std::string y = dumpServed(dirtools::RecordForm::Bytes);
    ASSERT_TRUE(standin::parseDirectory(y, &yDirectory, &error)) << error;
    expectSameRecords(xDirectory.mappingList, yDirectory.mappingList, 44);
    expectSameRecords(xDirectory.entryList, yDirectory.entryList, 503);
    EXPECT_EQ(y.find("\"firstCode\""), std::string::npos) << "every record as its bytes";
    served::serveText("raw.json", y);
    EXPECT_EQ(dumpServed(dirtools::RecordForm::Bytes), y);
}

INSTANTIATE_TEST_SUITE_P(Directories, RoundTrip,
                         ::testing::Values(DIRBRIDGE_SAMPLE_DIRECTORY, DIRTOOLS_TEST_DATA "/edge-fields.json",
                                           DIRTOOLS_TEST_DATA "/no-current-id.json",
                                           DIRTOOLS_TEST_DATA "/untidy-client.json"));

namespace raw {

// Records built byte by byte at the offsets the client's records have,
// written here as numbers, so that the library's own layout constants are
// held to them: a mapping record of 44 bytes (firstCode 0, secondCode 8,
// scopeCode 36) and an entry record of 503 (entryId 0, entryKind 74,
// entryName 86, kind6Id 451, overrideName 474, overrideId 495).
void put(dirtools::Record *record, std::size_t offset, const std::string &text, std::size_t blankFillTo) {
    std::copy(text.begin(), text.end(), record->begin() + static_cast<std::ptrdiff_t>(offset));
    for (std::size_t index = text.size(); index < blankFillTo; ++index) (*record)[offset + index] = ' ';
}

dirtools::Record mapping(const std::string &firstCode, const std::string &secondCode, const std::string &scopeCode) {
    dirtools::Record record(44, 0);
    put(&record, 0, firstCode, 8);
    put(&record, 8, secondCode, 8);
    put(&record, 36, scopeCode, 8);
    return record;
}

// The name blank-filled to 21 bytes, then zero bytes.
dirtools::Record entry(const std::string &entryId, unsigned char kind, const std::string &name,
                       const std::string &kind6Id = "", const std::string &overrideName = "",
                       const std::string &overrideId = "") {
    dirtools::Record record(503, 0);
    put(&record, 0, entryId, 8);
    record[74] = kind;
    put(&record, 86, name, 21);
    put(&record, 451, kind6Id, 8);
    put(&record, 474, overrideName, 21);
    put(&record, 495, overrideId, 8);
    return record;
}

dirtools::DirectorySnapshot directory() {
    dirtools::DirectorySnapshot snapshot;
    snapshot.mappingRecords = {mapping("A3", "B7", "S1"), mapping("A4", "B8", "S1"), mapping("A5", "B9", "S2")};
    snapshot.entryRecords = {entry("E0000001", 0, "SMITH, JOHN"),
                             entry("E0000002", 0, "JONES MARY", "", "JONES-TAYLOR, MARY", "X0000002"),
                             entry("E0000003", 6, "SERVICE DESK", "K0000003")};
    std::memcpy(snapshot.currentId, "U0000001", 8);
    return snapshot;
}

const Arguments kArguments{{"S1", "S2", ""},
                           {"A3", "A4", "A5", "B7", "B8", "B9", ""},
                           {"SMITH", "JONES-TAYLOR", "JONES", "SERVICE", ""},
                           {"E0000001", "E0000002", "X0000002", "E0000003", "K0000003", "U0000001", ""}};

std::vector<std::string> answersServing(const std::string &path, const dirtools::DirectorySnapshot &snapshot) {
    served::writeFile(path, dirtools::directoryFileText(snapshot, dirtools::RecordForm::Bytes));
    std::size_t found = 0;
    return answersFor(kArguments, &found);
}

// An entry found: the name blank-filled to 21 bytes, as the record holds it.
std::string matched(const std::string &name, const char *id) {
    return " " + std::to_string(static_cast<int>(ResolveOutcome::EntryMatched)) + " " + name +
           std::string(21 - name.size(), ' ') + " " + id;
}

// The bytes of a record that lie in no field, and the byte just past each
// field (for the entry name: past the zero byte that ends it, and past its
// 255-byte cap at 341).
struct Gap {
    bool entry;
    std::size_t from, to;  // inclusive
};

const Gap kGaps[] = {
    {false, 16, 35},   // past secondCode, up to scopeCode
    {true, 8, 73},     // past entryId, up to entryKind
    {true, 75, 85},    // past entryKind, up to entryName
    {true, 108, 450},  // past the zero byte ending the name (107), through the cap at 341, up to kind6Id
    {true, 459, 473},  // past kind6Id, up to overrideName
};

// A byte planted in a gap of every record of a list changes no answer: the
// library reads only its fields.
TEST(RawRecords, ABytePlantedInAGapOrPastAFieldChangesNoAnswer) {
    const std::string path = served::testFilePath("planted.json");
    served::serveFile(path);
    const dirtools::DirectorySnapshot clean = directory();
    const std::vector<std::string> expected = answersServing(path, clean);
    // The clean answers, as the layout gives them.
    for (const std::string &answer :
         {std::string("findFirstCode(S1, B7) = A3      "), std::string("findSecondCode(S1, A4) = B8      "),
          std::string("listFirstCodes(S1) = [A3      ][A4      ]"), std::string("listSecondCodes(S2) = [B9      ]"),
          "resolveEntry(SMITH, E0000001) =" + matched("SMITH, JOHN", "E0000001"),
          "resolveEntry(JONES-TAYLOR, X0000002) =" + matched("JONES MARY", "E0000002"),
          "resolveEntry(, K0000003) = " + std::to_string(static_cast<int>(ResolveOutcome::Kind6Matched)) +
              " E0000003"}) {
        EXPECT_NE(std::find(expected.begin(), expected.end(), answer), expected.end()) << answer;
    }
    for (const Gap &gap : kGaps) {
        for (std::size_t offset = gap.from; offset <= gap.to; ++offset) {
            for (const int planted : {0x06, 0x20, 0xFF}) {
                dirtools::DirectorySnapshot snapshot = clean;
                for (dirtools::Record &record : gap.entry ? snapshot.entryRecords : snapshot.mappingRecords) {
                    record[offset] = static_cast<unsigned char>(planted);
                }
                ASSERT_EQ(answersServing(path, snapshot), expected)
                    << (gap.entry ? "entry" : "mapping") << " byte " << offset << " = " << planted;
            }
        }
    }
}

// The name text returned runs from byte 86 to the first zero byte, at most
// 255 bytes: never past byte 340, whatever follows.
TEST(RawRecords, TheReturnedNameStopsAtAZeroByteOrAfter255Bytes) {
    const std::string path = served::testFilePath("names.json");
    served::serveFile(path);
    const struct {
        std::size_t nameBytes;  // from byte 86 on, none zero; a zero byte after them where the record goes on
        std::size_t returned;
    } cases[] = {{21, 21}, {254, 254}, {255, 255}, {256, 255}, {300, 255}, {364, 255}, {417, 255}};
    for (const auto &c : cases) {
        dirtools::DirectorySnapshot snapshot;
        dirtools::Record record = entry("E0000001", 0, "");
        std::string name;
        for (std::size_t index = 0; index < c.nameBytes; ++index) name += static_cast<char>('A' + index % 26);
        std::copy(name.begin(), name.end(), record.begin() + 86);
        if (86 + c.nameBytes < record.size()) record[86 + c.nameBytes] = 0;
        snapshot.entryRecords = {record};
        served::writeFile(path, dirtools::directoryFileText(snapshot, dirtools::RecordForm::Bytes));
        // A name that runs on over overrideName (474) and overrideId (495)
        // is found by those two.
        const bool overridden = 86 + c.nameBytes > 474;
        const std::string nameArgument = name.substr(overridden ? 474 - 86 : 0, 21);
        const std::string idArgument = overridden ? name.substr(495 - 86, 8) : "E0000001";
        EntryAnswer answer;
        resolveEntry(keyOf<kNameWidth>(nameArgument), keyOf<kCodeWidth>(idArgument), &answer);
        ASSERT_EQ(answer.outcome, ResolveOutcome::EntryMatched) << c.nameBytes;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(answer.nameText), answer.nameLength),
                  name.substr(0, c.returned))
            << c.nameBytes;
    }
}

}  // namespace raw

}  // namespace
