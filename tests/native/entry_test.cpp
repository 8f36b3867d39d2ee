// Entry resolution against the fake client: the matching rules, the
// fallbacks, the initialisation retry, and what is asked of the client.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "directory_client.h"
#include "entry_resolution.h"
#include "fake_client.h"

using namespace dirbridge;
using fake::client;
using fake::entryRecord;
using fake::EntryFields;

namespace {

// Built from a count, because a string made from a bare literal of zero bytes would end at the
// first one.
const std::string kZeros8(8, '\0');
const std::string kZeros21(21, '\0');

void setUpDirectory() {
    fake::reset();
    // The order matters to the tests: E2 has to be the second next, and E6 the first kind 6 entry
    // with a blank kind6Id, where a query with an empty id and an unknown name ends.
    const EntryFields entries[] = {
        // entryId, entryKind, entryName, kind6Id, overrideName, overrideId
        {"E1", 0, "SMITH, JOHN", "", "", ""},
        {"E2", 0, "JONES MARY", "", "TAYLOR, MARY", "X2"},
        {"E3", 0, "BROWN", "", "GREEN", ""},
        {"E4", 0, "WHITE", "", "", "X4"},
        {"E5", 6, "DESK", "K5", "", ""},
        {"E6", 6, "HELP", "", "", ""},
        {"E7", 0, "BLACK", "", "", ""},  // overrideId zero-filled below
        {"E8", 6, "", "", "", ""},       // kind6Id zero-filled below
        {"E9", 0, "GREY", "", "", ""},   // overrideName zero-filled below
        {"E10", 0, "PLAIN", "", " ,LEAD ON", ""},
        {"E11", 7, "SEVEN", "", "", ""},
        {"E12", 255, "LAST", "K12", "", ""},
    };
    for (const EntryFields &fields : entries) client().entries.records.push_back(entryRecord(fields));
    // The empty strings above give blank fields; these three become zero bytes afterwards. Indices
    // 6, 7 and 8 are E7, E8 and E9, so an entry put in before them would shift what is
    // overwritten.
    fake::putBytes(&client().entries.records[6], kOverrideIdOffset, kZeros8);
    fake::putBytes(&client().entries.records[7], kKind6IdOffset, kZeros8);
    fake::putBytes(&client().entries.records[8], kOverrideNameOffset, kZeros21);
    client().currentId = "U1      ";
}

struct Answer {
    ResolveOutcome outcome;
    std::string name;
    std::string id;
};

// Pads both texts to keys and runs one query. Name and id are read only after an outcome that
// gives them and are empty otherwise.
Answer resolve(const char *name, const char *id) {
    NameKey nameKey;
    CodeKey idKey;
    padKey(name, &nameKey);
    padKey(id, &idKey);
    EntryAnswer answer;
    resolveEntry(nameKey, idKey, &answer);
    Answer result{answer.outcome, "", ""};
    if (answer.outcome == ResolveOutcome::EntryMatched) {
        result.name.assign(reinterpret_cast<const char *>(answer.nameText), answer.nameLength);
    }
    if (answer.outcome == ResolveOutcome::EntryMatched || answer.outcome == ResolveOutcome::Kind6Matched) {
        result.id = reinterpret_cast<const char *>(answer.entryId.bytes);
    }
    return result;
}

struct RuleCase {
    const char *name;
    const char *id;
    ResolveOutcome outcome;
    const char *nameText;  // of the matched entry
    const char *entryId;
};

constexpr ResolveOutcome kEntry = ResolveOutcome::EntryMatched;
constexpr ResolveOutcome kKind6 = ResolveOutcome::Kind6Matched;
constexpr ResolveOutcome kNone = ResolveOutcome::NoMatch;

TEST(EntryResolution, MatchesByTheFourRulesAndTheKind6Rules) {
    // For TAYLOR and X2, E2's override name and override id are the keys, yet the answer carries
    // the plain name text. An empty name with E1 matches because the blank key equals E1's blank
    // override name and the id is its entryId; with X2 it fails, as E2's override name is TAYLOR.
    // NOBODY with an empty id passes E1 to E5 and stops at E6, whose blank kind6Id equals the
    // blank key.
    const RuleCase cases[] = {
        {"SMITH", "E1", kEntry, "SMITH, JOHN          ", "E1      "},  // plain name and id
        {"SMITH, JOHN", "E1", kNone, "", ""},                          // a field is read as its first token
        {"SMITH ", "E1      ", kEntry, "SMITH, JOHN          ", "E1      "},
        {"TAYLOR", "X2", kEntry, "JONES MARY           ", "E2      "},  // both overrides; the plain name text
        {"JONES", "E2", kNone, "", ""},                                 // overrides hide the plain fields
        {"TAYLOR", "E2", kNone, "", ""},
        {"JONES", "X2", kNone, "", ""},
        {"GREEN", "E3", kEntry, "BROWN                ", "E3      "},  // override name, plain id
        {"BROWN", "E3", kNone, "", ""},
        {"WHITE", "X4", kEntry, "WHITE                ", "E4      "},  // plain name, override id
        {"WHITE", "E4", kNone, "", ""},
        {"ANYONE", "K5", kKind6, "", "E5      "},  // kind 6: by its identifier alone
        {"DESK", "E5", kNone, "", ""},             // ...not by its entryId while kind6Id is set
        {"", "E6", kKind6, "", "E6      "},        // ...by entryId when kind6Id is blank
        {"BLACK", "E7", kNone, "", ""},            // a zero-filled overrideId is not blank
        {"", "E8", kNone, "", ""},                 // nor is a zero-filled kind6Id
        {"GREY", "E9", kEntry, "GREY                 ", "E9      "},  // a zero-filled overrideName is
        {" ,LEAD", "E10", kEntry, "PLAIN                ", "E10     "},  // leading delimiters stay
        {"LEAD", "E10", kNone, "", ""},
        {"SEVEN", "E11", kEntry, "SEVEN                ", "E11     "},  // kinds other than 6 are alike
        {"LAST", "E12", kEntry, "LAST                 ", "E12     "},
        {"", "K12", kNone, "", ""},  // a kind6Id counts only in kind 6
        {"", "E1", kEntry, "SMITH, JOHN          ", "E1      "},        // empty name: a blank override name
        {"", "X2", kNone, "", ""},                                       // ...not a set one
        {"SMITH", "", kEntry, "SMITH, JOHN          ", "E1      "},     // empty id: a blank override id
        {"GREEN", "", kEntry, "BROWN                ", "E3      "},
        {"NOBODY", "", kKind6, "", "E6      "},                          // ...and a blank kind6Id
    };
    for (const RuleCase &c : cases) {
        setUpDirectory();
        const Answer answer = resolve(c.name, c.id);
        EXPECT_EQ(answer.outcome, c.outcome) << "'" << c.name << "' '" << c.id << "'";
        EXPECT_EQ(answer.name, c.nameText) << "'" << c.name << "' '" << c.id << "'";
        EXPECT_EQ(answer.id, c.entryId) << "'" << c.name << "' '" << c.id << "'";
    }
}

TEST(EntryResolution, TheFirstMatchEndsTheScan) {
    setUpDirectory();
    EXPECT_EQ(resolve("TAYLOR", "X2").outcome, kEntry);
    // E2 is the second entry, so two of the twelve possible nexts are made.
    EXPECT_EQ(client().entries.nexts, 2);
    EXPECT_EQ(client().entries.closes, 1);
    EXPECT_EQ(client().currentIdCalls, 0);
}

TEST(EntryResolution, WithoutAMatchTheCurrentIdentifierDecides) {
    setUpDirectory();
    EXPECT_EQ(resolve("NOBODY", "U1").outcome, ResolveOutcome::CurrentId);
    EXPECT_EQ(client().entries.nexts, 12);  // the whole list
    EXPECT_EQ(client().entries.closes, 1);
    EXPECT_EQ(client().currentIdCalls, 1);
    EXPECT_EQ(client().calls.back(), "GetCurrentId");  // after the close
    setUpDirectory();
    EXPECT_EQ(resolve("NOBODY", "U2").outcome, kNone);
    // A client that cannot tell its current identifier makes no identifier current.
    setUpDirectory();
    client().currentIdCode = 3;
    EXPECT_EQ(resolve("NOBODY", "U1").outcome, kNone);
    setUpDirectory();
    client().currentIdCode = 3;
    // The empty id matches E6's blank kind6Id during the scan, so the failing GetCurrentId has no
    // say.
    EXPECT_EQ(resolve("NOBODY", "").outcome, kKind6);
}

// All 8 bytes of the identifier decide, and only they: GetCurrentId's last
// 4 bytes are not part of it.
TEST(EntryResolution, TheCurrentIdentifierIsItsFirst8Bytes) {
    struct CurrentIdCase {
        const char *id;
        const char *tail;  // what GetCurrentId writes after the identifier
        ResolveOutcome outcome;
    };
    // The second and third ids differ from the current one in a single byte at either end, so a
    // comparison that stopped short or started late would answer CurrentId for one of them.
    const CurrentIdCase cases[] = {
        {"U1234567", "", ResolveOutcome::CurrentId},
        {"U1234568", "", kNone},  // only the 8th byte differs
        {"X1234567", "", kNone},  // only the 1st
        {"U1234567", "TAIL", ResolveOutcome::CurrentId},
        {"U1234567", "    ", ResolveOutcome::CurrentId},
    };
    for (const CurrentIdCase &c : cases) {
        setUpDirectory();
        client().currentId = "U1234567";
        client().currentIdTail = c.tail;
        EXPECT_EQ(resolve("NOBODY", c.id).outcome, c.outcome) << c.id << " '" << c.tail << "'";
    }
}

TEST(EntryResolution, AnEmptyListTakesTheFallback) {
    fake::reset();
    client().currentId = "U1      ";
    EXPECT_EQ(resolve("SMITH", "U1").outcome, ResolveOutcome::CurrentId);
    // Checked before the second query, which runs on the same client and adds to the counters. A
    // list without records is open all the same and has to be closed.
    EXPECT_EQ(client().entries.closes, 1);
    EXPECT_EQ(resolve("SMITH", "E1").outcome, kNone);
}

struct OpenCase {
    // One code for each open attempt, in order. In the rows below closes is 0 where no open
    // succeeded.
    std::vector<std::int32_t> openCodes;
    ResolveOutcome outcome;
    int opens, initializes, closes, currentIdCalls;
};

TEST(EntryResolution, InitialisesOnceWhenTheClientAsksAndOpensAgain) {
    // In the third row a 0 waits for a third open, which would succeed if it were tried, so the 2
    // opens show that it is not. The last row shows that 1445 without a minus sign is a plain
    // failure, with no initialisation.
    const OpenCase cases[] = {
        {{0}, kEntry, 1, 0, 1, 0},
        {{kNeedsInitStatus, 0}, kEntry, 2, 1, 1, 0},
        {{kNeedsInitStatus, kNeedsInitStatus, 0}, ResolveOutcome::ListUnavailable, 2, 1, 0, 0},  // no third
        {{kNeedsInitStatus, 12}, ResolveOutcome::ListUnavailable, 2, 1, 0, 0},
        {{12}, ResolveOutcome::ListUnavailable, 1, 0, 0, 0},
        {{1445}, ResolveOutcome::ListUnavailable, 1, 0, 0, 0},
    };
    for (const OpenCase &c : cases) {
        setUpDirectory();
        client().entries.openCodes = c.openCodes;
        EXPECT_EQ(resolve("SMITH", "E1").outcome, c.outcome) << c.openCodes[0];
        EXPECT_EQ(client().entries.opens, c.opens);
        EXPECT_EQ(client().initializes, c.initializes);
        EXPECT_EQ(client().entries.closes, c.closes);
        EXPECT_EQ(client().entries.closesOfUnopened, 0);
        EXPECT_EQ(client().currentIdCalls, c.currentIdCalls);
    }
    // The counters above do not show the order of the calls; this run does. The initialisation
    // lies between the two opens, one next finds E1, and the close comes last.
    setUpDirectory();
    client().entries.openCodes = {kNeedsInitStatus, 0};
    resolve("SMITH", "E1");
    const std::vector<std::string> expected = {"OpenEntryList", "InitializeClient", "OpenEntryList", "NextEntry",
                                               "CloseEntryList"};
    EXPECT_EQ(client().calls, expected);
    const std::vector<std::array<const void *, 3>> threeNulls = {{nullptr, nullptr, nullptr}};
    EXPECT_EQ(client().initializeArguments, threeNulls);
}

// A failed next hands out a decoy that would match; it must not be read.
TEST(EntryResolution, AFailedNextAnswersLikeAnUnreadableList) {
    // The failure is put on the first, second and third next, so it is met both before and after
    // entries were read.
    for (long position = 0; position < 3; ++position) {
        setUpDirectory();
        client().entries.failNextAt = position;
        EntryFields decoy;
        decoy.entryId = "DECOY";
        // Name and id are the ones asked for below. Reading the decoy would give EntryMatched, and
        // taking the failure for the end of the list would give NoMatch; ListUnavailable rules out
        // both.
        decoy.entryName = "NOBODY";
        client().entries.decoy = entryRecord(decoy);
        EXPECT_EQ(resolve("NOBODY", "DECOY").outcome, ResolveOutcome::ListUnavailable) << position;
        EXPECT_EQ(client().entries.nexts, position + 1);
        EXPECT_EQ(client().entries.closes, 1);
        // After a failed walk it is not known whether an entry would have matched, so the current
        // identifier is not consulted.
        EXPECT_EQ(client().currentIdCalls, 0);
    }
}

TEST(EntryResolution, TheNameTextRunsToTheFirstZeroByteOrFor255Bytes) {
    struct TextCase {
        std::string stored;  // from offset 86; the record's other bytes there are zero
        std::size_t expectedLength;
    };
    // SHORT is stored blank-filled, and the blanks belong to the text: length 21, not 5. Thirty
    // letters run to the zero byte behind them, while 255 and 300 letters reach the limit first.
    const TextCase cases[] = {
        {"SHORT", 21},
        {std::string(30, 'T'), 30},
        {std::string(255, 'N'), 255},
        {std::string(300, 'N'), 255},  // runs into the record's later fields; cut at 255
    };
    for (const TextCase &c : cases) {
        fake::reset();
        EntryFields fields;
        fields.entryId = "E1";
        fields.entryName = c.stored.substr(0, 21);
        fake::Record record = entryRecord(fields);
        const std::size_t room = kEntryRecordSize - kEntryNameOffset;
        // A short text gets the blanks of a full field; a long one is cut to what is left of the
        // record, so that the write stays inside it.
        fake::putBytes(&record, kEntryNameOffset, c.stored.size() < 21 ? fake::blankFilled(c.stored, 21)
                                                                         : c.stored.substr(0, room));
        // Written after the name text, so these fields are blank whatever that text covered. With
        // both overrides blank the entry matches on its plain name and id.
        fake::putBytes(&record, kOverrideNameOffset, std::string(21, ' '));
        fake::putBytes(&record, kOverrideIdOffset, std::string(8, ' '));
        fake::putBytes(&record, kKind6IdOffset, std::string(8, ' '));
        client().entries.records = {record};
        const Answer answer = resolve(c.stored.substr(0, 21).c_str(), "E1");
        ASSERT_EQ(answer.outcome, kEntry) << c.stored;
        EXPECT_EQ(answer.name.size(), c.expectedLength);
        EXPECT_EQ(answer.name.substr(0, 5), fake::blankFilled(c.stored, 21).substr(0, 5));
    }
}

struct NormaliseCase {
    std::string stored;      // 21 bytes
    std::string normalised;  // 21 bytes
};

TEST(NormaliseName, KeepsLeadingDelimitersAndTheFirstToken) {
    // The two literals with a zero byte inside are given their length of 21, or the string would
    // end at that byte. What follows a zero byte is dropped even without a delimiter before it.
    // Bytes above 0x7F and the hyphen do not end a token.
    const NormaliseCase cases[] = {
        {"SMITH, JOHN          ", "SMITH                "},
        {"SMITH JOHN           ", "SMITH                "},
        {"SMITH,JOHN           ", "SMITH                "},
        {" ,SMITH JOHN         ", " ,SMITH              "},
        {"SMITHJOHNSMITHJOHNSMI", "SMITHJOHNSMITHJOHNSMI"},
        {std::string("SMI\0TH JOHN          ", 21), "SMI                  "},
        {std::string(21, '\0'), std::string(21, ' ')},
        {std::string(" ,\0JOHN              ", 21), " ,                   "},
        {std::string(21, ','), std::string(21, ',')},
        {"M\xC3\xBCLLER-S, A         ", "M\xC3\xBCLLER-S            "},
    };
    for (const NormaliseCase &c : cases) {
        // extractField takes a whole name field from the string, so a shorter row would be read
        // past its end; ASSERT stops the test before that.
        ASSERT_EQ(c.stored.size(), kNameWidth) << "'" << c.stored << "'";
        ASSERT_EQ(c.normalised.size(), kNameWidth) << "'" << c.normalised << "'";
        NameField field;
        extractField(reinterpret_cast<const unsigned char *>(c.stored.data()), 0, &field);
        normaliseName(&field);
        // 22 bytes: the 21 of the field and the terminator, which has to be in place after
        // normaliseName.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(field.bytes), 22), c.normalised + '\0')
            << "'" << c.stored << "'";
    }
}

}  // namespace
