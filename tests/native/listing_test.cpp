// Code listings against the fake client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory_client.h"
#include "fake_client.h"
#include "mapping_queries.h"

using namespace dirbridge;
using fake::client;
using fake::mappingRecord;

namespace {

// Runs listFirstCodes and listSecondCodes against a fake mapping list and checks the codes, their
// order and the calls the client received. A test fills the shared fake state, has list() pad the
// scope and copy the codes out, then reads the client's counters. Those counters live outside the
// tests, so the fake is reset before each run whose counts are checked.
struct Listing {
    bool answered;  // false: Java receives null
    std::vector<std::string> codes;
};

Listing list(bool firstCodes, const char *scope) {
    CodeKey scopeKey;
    padKey(scope, &scopeKey);
    Listing listing;
    {
        // The inner block destroys the collection before allocations are compared with releases
        // below, so the texts must be copied out inside it.
        CollectedCodes codes;
        listing.answered = firstCodes ? listFirstCodes(scopeKey, &codes) : listSecondCodes(scopeKey, &codes);
        for (std::size_t i = 0; i < codes.count(); ++i) {
            // The copy stops at the first zero byte, so a field holding AB, zero, CDEFG is listed
            // as "AB".
            listing.codes.emplace_back(reinterpret_cast<const char *>(codes.code(i).bytes));
        }
    }
    EXPECT_EQ(fake::scratch().allocations, fake::scratch().releases);
    return listing;
}

void setUpDirectory() {
    fake::reset();
    fake::Record early = mappingRecord("", "B6", "S1");
    // The explicit length 8 keeps the bytes after the zero; without it the string would end at
    // "AB".
    fake::putBytes(&early, kFirstCodeOffset, std::string("AB\0CDEFG", 8));
    client().mappings.records = {
        mappingRecord("A3", "B7", "S1"), mappingRecord("A4", "B8", "S2"), mappingRecord("A5", "B7", "S1"),
        mappingRecord("A3", "B7", "S1"), early,                           mappingRecord("A6", "B9", "S1 x"),  // another scope
    };
}

TEST(Listings, EveryCodeOfTheScopeInListOrder) {
    setUpDirectory();
    Listing firsts = list(true, "S1");
    EXPECT_TRUE(firsts.answered);
    EXPECT_EQ(firsts.codes, (std::vector<std::string>{"A3      ", "A5      ", "A3      ", "AB"}));
    // Six records take six nexts: the scan goes past matches to the end, but asks for no seventh
    // record.
    EXPECT_EQ(client().mappings.nexts, 6);
    EXPECT_EQ(client().mappings.closes, 1);
    setUpDirectory();
    Listing seconds = list(false, "S1");
    // Duplicates stay: three S1 records hold B7, and each gives its own element.
    EXPECT_EQ(seconds.codes, (std::vector<std::string>{"B7      ", "B7      ", "B7      ", "B6      "}));
    setUpDirectory();
    EXPECT_EQ(list(false, "S2      ").codes, std::vector<std::string>{"B8      "});
}

// All 8 bytes of the scope decide, the last as the first.
TEST(Listings, ScopesThatDifferInOneByteOnlyAreTwoScopes) {
    fake::reset();
    client().mappings.records = {mappingRecord("A1", "B1", "SCOPE001"), mappingRecord("A2", "B2", "SCOPE002"),
                                 mappingRecord("A3", "B3", "XCOPE001"), mappingRecord("A4", "B4", "SCOPE001")};
    EXPECT_EQ(list(true, "SCOPE001").codes, (std::vector<std::string>{"A1      ", "A4      "}));
    EXPECT_EQ(list(false, "SCOPE002").codes, std::vector<std::string>{"B2      "});
    EXPECT_EQ(list(true, "XCOPE001").codes, std::vector<std::string>{"A3      "});
    EXPECT_FALSE(list(true, "SCOPE003").answered);
}

TEST(Listings, NoCodeAnswersNothing) {
    setUpDirectory();
    EXPECT_FALSE(list(true, "S3").answered);
    EXPECT_EQ(client().mappings.nexts, 6);
    EXPECT_EQ(client().mappings.closes, 1);
    fake::reset();
    EXPECT_FALSE(list(true, "S1").answered);  // an empty list
    EXPECT_EQ(client().mappings.opens, 1);
    EXPECT_EQ(client().mappings.closes, 1);
}

TEST(Listings, FailuresAnswerNothingAndCloseWhatWasOpened) {
    setUpDirectory();
    client().mappings.openCodes = {4};
    EXPECT_FALSE(list(true, "S1").answered);
    EXPECT_EQ(client().mappings.closes, 0);
    // The scratch memory is requested only after a successful open, so a refused open leaves
    // nothing to release.
    EXPECT_EQ(fake::scratch().allocations, 0);

    setUpDirectory();
    // Here the open succeeds and the allocation fails, so the list must still be closed, once.
    fake::scratch().fail = true;
    EXPECT_FALSE(list(true, "S1").answered);
    EXPECT_EQ(client().mappings.closes, 1);
    EXPECT_EQ(client().mappings.closesOfUnopened, 0);

    // Fails each of the six nexts in turn. At position 5 four codes have already matched, yet the
    // answer is still none: a partial list is never passed off as whole.
    for (long position = 0; position < 6; ++position) {
        setUpDirectory();
        client().mappings.failNextAt = position;
        // The decoy carries the wanted scope, so only the failed next itself can keep it out.
        client().mappings.decoy = mappingRecord("DECOY", "DECOY", "S1");
        EXPECT_FALSE(list(true, "S1").answered) << position;
        EXPECT_EQ(client().mappings.closes, 1);
        EXPECT_EQ(client().mappings.closesOfUnopened, 0);
    }
}

TEST(Listings, TheLargestListIsReadWhole) {
    fake::reset();
    // 65535 is the largest value of an unsigned 16-bit count; a narrower or signed counter would
    // stop early or wrap.
    const unsigned count = 65535;
    client().mappings.records.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        client().mappings.records.push_back(mappingRecord("F" + std::to_string(i), "", "S1"));
    }
    const Listing firsts = list(true, "S1");
    // Must be an ASSERT: the loop below indexes up to count.
    ASSERT_EQ(firsts.codes.size(), count);
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_EQ(firsts.codes[i], fake::blankFilled("F" + std::to_string(i), 8));
    }
    EXPECT_EQ(client().mappings.nexts, static_cast<int>(count));
    EXPECT_EQ(client().mappings.closes, 1);
}

}  // namespace
