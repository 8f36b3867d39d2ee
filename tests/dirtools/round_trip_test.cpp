// A dump of the stand-in serving X gives Y: the stand-in holds the same
// field bytes for Y as for X, answers each of the five queries alike for a
// table of arguments, and a dump of Y gives Y again. A dump is served in the
// tidy client style, so an untidy X must answer as its tidy Y does.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "directory_client.h"
#include "directory_dump.h"
#include "directory_file.h"
#include "directory_source.h"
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

std::string dumpServed() {
    dirtools::DirectorySnapshot snapshot;
    std::string failure;
    EXPECT_TRUE(dirtools::readDirectory(dirtools::linkedClientOperations(), &snapshot, &failure)) << failure;
    return dirtools::directoryFileText(snapshot);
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

INSTANTIATE_TEST_SUITE_P(Directories, RoundTrip,
                         ::testing::Values(DIRBRIDGE_SAMPLE_DIRECTORY, DIRTOOLS_TEST_DATA "/edge-fields.json",
                                           DIRTOOLS_TEST_DATA "/no-current-id.json",
                                           DIRTOOLS_TEST_DATA "/untidy-client.json"));

}  // namespace
