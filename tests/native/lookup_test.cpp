// Code lookups against the fake client: answers, and what they ask of it.
#include <gtest/gtest.h>

#include <string>

#include "directory_client.h"
#include "fake_client.h"
#include "mapping_queries.h"

using namespace dirbridge;
using fake::client;
using fake::mappingRecord;

namespace {

class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        client().mappings.records = {
            mappingRecord("A3", "B7", "S1"),
            mappingRecord("A4", "B8", "S1"),
            mappingRecord("A5", "B7", "S2"),
            mappingRecord("A6", "B7", "S1"),  // shadowed by the first record
        };
    }
};

// The answer of findFirstCode (or findSecondCode) as text, "" for none.
std::string lookUp(bool first, const char *scope, const char *code) {
    CodeKey scopeKey, codeKey;
    padKey(scope, &scopeKey);
    padKey(code, &codeKey);
    CodeField found;
    const bool matched = first ? findFirstCode(scopeKey, codeKey, &found) : findSecondCode(scopeKey, codeKey, &found);
    return matched ? std::string(reinterpret_cast<const char *>(found.bytes)) : std::string();
}

struct LookupCase {
    bool first;
    const char *scope;
    const char *code;
    std::string answer;
};

TEST_F(Lookups, AnswerFromTheFirstRecordOfTheScope) {
    const LookupCase cases[] = {
        {true, "S1", "B7", "A3      "},
        {true, "S2", "B7", "A5      "},
        {true, "S1", "B8", "A4      "},
        {true, "S3", "B7", ""},
        {true, "S1", "B9", ""},
        {true, "S1", "A3", ""},                // a first code is not a second code
        {true, "S1      ", "B7      ", "A3      "},
        {true, "S1      xx", "B7", "A3      "},  // the scope is cut at eight bytes
        {true, "S1 ", "B7", "A3      "},
        {true, "S", "B7", ""},
        {false, "S1", "A3", "B7      "},
        {false, "S2", "A5", "B7      "},
        {false, "S1", "A5", ""},
        {false, "", "", ""},
    };
    for (const LookupCase &c : cases) {
        EXPECT_EQ(lookUp(c.first, c.scope, c.code), c.answer) << c.scope << " " << c.code;
    }
}

TEST_F(Lookups, TheFirstMatchEndsTheScanAndTheListIsClosedOnce) {
    EXPECT_EQ(lookUp(true, "S1", "B7"), "A3      ");
    EXPECT_EQ(client().mappings.nexts, 1);
    EXPECT_EQ(client().mappings.opens, 1);
    EXPECT_EQ(client().mappings.closes, 1);
    EXPECT_EQ(client().lastSelector, kMappingSelector);
}

TEST_F(Lookups, AMissReadsTheWholeList) {
    EXPECT_EQ(lookUp(false, "S9", "A3"), "");
    EXPECT_EQ(client().mappings.nexts, 4);
    EXPECT_EQ(client().mappings.closes, 1);
}

TEST_F(Lookups, AnEmptyListIsOpenedAndClosed) {
    client().mappings.records.clear();
    EXPECT_EQ(lookUp(true, "S1", "B7"), "");
    EXPECT_EQ(client().mappings.opens, 1);
    EXPECT_EQ(client().mappings.nexts, 0);
    EXPECT_EQ(client().mappings.closes, 1);
}

TEST_F(Lookups, AFailedOpenAnswersNothingAndClosesNothing) {
    for (std::int32_t code : {1, -1, -1445, 100}) {
        fake::reset();
        client().mappings.records = {mappingRecord("A3", "B7", "S1")};
        client().mappings.openCodes = {code};
        EXPECT_EQ(lookUp(true, "S1", "B7"), "") << code;
        EXPECT_EQ(client().mappings.nexts, 0);
        EXPECT_EQ(client().mappings.closes, 0);
        EXPECT_EQ(client().initializes, 0);  // only entry resolution initialises the client
    }
}

// A failed next hands out a record that would match; it must not be read.
TEST_F(Lookups, AFailedNextEndsTheScanUnreadAndClosesTheList) {
    for (long position = 0; position <= 4; ++position) {  // the match is the fourth record
        SetUp();
        client().mappings.records[0] = mappingRecord("A0", "B0", "S0");
        client().mappings.failNextAt = position;
        client().mappings.decoy = mappingRecord("DECOY", "B7", "S1");
        const std::string answer = lookUp(true, "S1", "B7");
        EXPECT_EQ(answer, position <= 3 ? "" : "A6      ") << position;
        EXPECT_NE(answer, "DECOY   ");
        EXPECT_EQ(client().mappings.closes, 1);
        EXPECT_EQ(client().mappings.closesOfUnopened, 0);
    }
}

TEST_F(Lookups, FieldsEndingInAZeroByteMatchNoKey) {
    fake::Record early = mappingRecord("A7", "", "S1");
    fake::putBytes(&early, kSecondCodeOffset, std::string("B7\0\0\0\0\0\0", 8));
    fake::Record shortResult = mappingRecord("", "B8", "S1");
    fake::putBytes(&shortResult, kFirstCodeOffset, std::string("AB\0CDEFG", 8));
    client().mappings.records = {early, shortResult};
    EXPECT_EQ(lookUp(true, "S1", "B7"), "");
    EXPECT_EQ(lookUp(true, "S1", "B7\0"), "");
    EXPECT_EQ(lookUp(true, "S1", "B8"), "AB");  // the answer ends at the zero byte
}

// All 8 bytes of a code and of a scope decide: a key that differs from a
// record's field in its first or its last byte only matches nothing.
TEST_F(Lookups, EveryByteOfTheCodeAndTheScopeDecides) {
    client().mappings.records = {mappingRecord("ONE", "ABCDEFGH", "SCOPE001")};
    EXPECT_EQ(lookUp(true, "SCOPE001", "ABCDEFGH"), "ONE     ");
    EXPECT_EQ(lookUp(false, "SCOPE001", "ONE"), "ABCDEFGH");
    for (const std::size_t position : {0, 7}) {
        std::string code = "ABCDEFGH", scope = "SCOPE001";
        code[position] = scope[position] = '9';
        EXPECT_EQ(lookUp(true, "SCOPE001", code.c_str()), "") << code;
        EXPECT_EQ(lookUp(true, scope.c_str(), "ABCDEFGH"), "") << scope;
        EXPECT_EQ(lookUp(false, scope.c_str(), "ONE"), "") << scope;
    }
}

TEST_F(Lookups, MultiByteCodesAreComparedByTheirBytes) {
    client().mappings.records = {
        mappingRecord("ONE", "ABCDEF\xC3\xA9", "S1"),
        mappingRecord("TWO", "ABCDEFG\xC3", "S1"),
    };
    EXPECT_EQ(lookUp(true, "S1", "ABCDEF\xC3\xA9"), "ONE     ");
    EXPECT_EQ(lookUp(true, "S1", "ABCDEFG\xC3\xA9"), "TWO     ");  // é cut after its first byte
}

}  // namespace
