// The two records as the client lays them out, written here byte by byte at
// offsets spelt out as numbers, apart from the library's own layout: every
// field of either record read one byte off changes an answer. Every byte no
// field holds is a filler ('~') that no field or key holds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "entry_resolution.h"
#include "fake_client.h"
#include "mapping_queries.h"

using namespace dirbridge;
using fake::client;

namespace {

using Pieces = std::vector<std::pair<std::size_t, std::string>>;

fake::Record recordOf(std::size_t size, const Pieces &pieces) {
    fake::Record record(size, '~');
    for (const auto &piece : pieces) fake::putBytes(&record, piece.first, piece.second);
    return record;
}

// MappingRecord, 44 bytes: firstCode 0-7, secondCode 8-15, scopeCode 36-43.
fake::Record mapping(const std::string &first, const std::string &second, const std::string &scope) {
    return recordOf(44, {{0, first}, {8, second}, {36, scope}});
}

const std::string kBlank8(8, ' ');
const std::string kBlank21(21, ' ');

// EntryRecord, 503 bytes: entryId 0-7, entryKind 74, entryName from 86 (21
// bytes compared; its text runs on to the first zero, for 255 bytes at most),
// kind6Id 451-458, overrideName 474-494, overrideId 495-502. The name texts
// but the last end in a zero byte at 107.
const std::vector<fake::Record> &entries() {
    static const std::vector<fake::Record> records = {
        recordOf(503, {{0, "E1      "}, {74, std::string(1, '\0')}, {86, "SMITH, JOHN          "},
                       {107, std::string(1, '\0')}, {451, kBlank8}, {474, kBlank21}, {495, kBlank8}}),
        recordOf(503, {{0, "E2      "}, {74, std::string(1, '\0')}, {86, "JONES MARY           "},
                       {107, std::string(1, '\0')}, {451, kBlank8}, {474, "TAYLOR, MARY         "},
                       {495, "X2      "}}),
        recordOf(503, {{0, "E3      "}, {74, "\x06"}, {86, "DESK                 "}, {107, std::string(1, '\0')},
                       {451, "K3      "}, {474, kBlank21}, {495, kBlank8}}),
        recordOf(503, {{0, "E4      "}, {74, "\x07"}, {86, "SEVEN                "}, {107, std::string(1, '\0')},
                       {451, "K4      "}, {474, kBlank21}, {495, kBlank8}}),
        recordOf(503, {{0, "E5      "}, {74, "\xFF"}, {86, "LAST                 "}, {107, std::string(1, '\0')},
                       {451, "K5      "}, {474, kBlank21}, {495, kBlank8}}),
        recordOf(503, {{0, "E6      "}, {74, std::string(1, '\0')}, {86, "LONG NAME            "},
                       {451, kBlank8}, {474, kBlank21}, {495, kBlank8}}),  // the filler runs on from 107
    };
    return records;
}

std::string textOf(const unsigned char *bytes) { return reinterpret_cast<const char *>(bytes); }

TEST(RecordLayout, EachFieldOfAMappingRecordIsReadWhereTheClientPutsIt) {
    fake::reset();
    client().mappings.records = {mapping("A1      ", "B1      ", "S1      "), mapping("A2      ", "B2      ", "S2      ")};
    CodeKey scope1, scope2, code;
    padKey("S1", &scope1);
    padKey("S2", &scope2);
    CodeField found;
    padKey("B2", &code);
    ASSERT_TRUE(findFirstCode(scope2, code, &found));
    EXPECT_EQ(textOf(found.bytes), "A2      ");
    padKey("A1", &code);
    ASSERT_TRUE(findSecondCode(scope1, code, &found));
    EXPECT_EQ(textOf(found.bytes), "B1      ");
    CollectedCodes firsts, seconds;
    ASSERT_TRUE(listFirstCodes(scope2, &firsts));
    ASSERT_EQ(firsts.count(), 1u);
    EXPECT_EQ(textOf(firsts.code(0).bytes), "A2      ");
    ASSERT_TRUE(listSecondCodes(scope1, &seconds));
    ASSERT_EQ(seconds.count(), 1u);
    EXPECT_EQ(textOf(seconds.code(0).bytes), "B1      ");
}

struct EntryCase {
    const char *name;
    const char *id;
    ResolveOutcome outcome;
    std::string nameText;
    const char *entryId;
};

TEST(RecordLayout, EachFieldOfAnEntryRecordIsReadWhereTheClientPutsIt) {
    const EntryCase cases[] = {
        {"SMITH", "E1", ResolveOutcome::EntryMatched, "SMITH, JOHN          ", "E1      "},
        {"TAYLOR", "X2", ResolveOutcome::EntryMatched, "JONES MARY           ", "E2      "},  // both overrides
        {"JONES", "E2", ResolveOutcome::NoMatch, "", ""},
        {"ANYONE", "K3", ResolveOutcome::Kind6Matched, "", "E3      "},  // byte 74 holds 6
        {"SEVEN", "E4", ResolveOutcome::EntryMatched, "SEVEN                ", "E4      "},  // 7: no kind-6 rule
        {"", "K4", ResolveOutcome::NoMatch, "", ""},
        {"LAST", "E5", ResolveOutcome::EntryMatched, "LAST                 ", "E5      "},  // 255 likewise
        {"", "K5", ResolveOutcome::NoMatch, "", ""},
        {"LONG", "E6", ResolveOutcome::EntryMatched, "LONG NAME            " + std::string(234, '~'), "E6      "},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.id);
        fake::reset();
        client().entries.records = entries();
        NameKey name;
        CodeKey id;
        padKey(c.name, &name);
        padKey(c.id, &id);
        EntryAnswer answer;
        resolveEntry(name, id, &answer);
        EXPECT_EQ(answer.outcome, c.outcome);
        if (answer.outcome == ResolveOutcome::EntryMatched) {
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(answer.nameText), answer.nameLength), c.nameText);
        }
        if (answer.outcome == ResolveOutcome::EntryMatched || answer.outcome == ResolveOutcome::Kind6Matched) {
            EXPECT_EQ(textOf(answer.entryId.bytes), c.entryId);
        }
    }
}

}  // namespace
