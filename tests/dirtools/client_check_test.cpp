// dirclient-check's assumptions: all hold on the sample directory, and each
// fault a directory file injects fails the assumptions it breaks, no other,
// as an error the client answered or as a success that does not deliver;
// what the library does not read (a close's status, lists read at once) is
// a note whatever it shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "client_checks.h"
#include "served_directory.h"

namespace {

using dirtools::Assumption;
using dirtools::Outcome;

// Every line that does not hold, notes among them, by its outcome.
std::map<Assumption, Outcome> notHolding(const std::vector<dirtools::CheckLine> &lines) {
    // Keyed by assumption, so the tests compare which assumption fails and how, whatever order the
    // lines come in. An Untried line does not hold either and lands in the map, which is why the
    // expected maps list it.
    std::map<Assumption, Outcome> outcomes;
    for (const dirtools::CheckLine &line : lines) {
        if (!line.holds()) outcomes[line.assumption] = line.outcome;
    }
    return outcomes;
}

// One line for each check, each ended by a newline. It is the message of failing expectations, and
// the text that NotesSayWhatTheLibraryDoesNotRead searches, where a newline in the pattern pins
// the end of a line.
std::string linesText(const std::vector<dirtools::CheckLine> &lines) {
    std::string text;
    for (const dirtools::CheckLine &line : lines) text += dirtools::checkLineText(line) + "\n";
    return text;
}

TEST(ClientChecks, AllHoldOnTheSampleDirectory) {
    served::serveFile(DIRBRIDGE_SAMPLE_DIRECTORY);
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
    // StatusWrittenOnSuccess is taken as the last enumerator: its value plus one is the number of
    // lines expected, notes among them. An enumerator added after it would have to replace it here
    // and in the loop of the next test.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(Assumption::StatusWrittenOnSuccess) + 1);
    EXPECT_EQ(notHolding(lines), (std::map<Assumption, Outcome>())) << linesText(lines);
    // Seven, not the number of lines: the summary leaves out the enumerators for which isNote is
    // true.
    EXPECT_EQ(dirtools::summaryLine(dirtools::summarize(lines)), "all 7 assumptions hold");
}

// What the library relies on, and only that: the opens, the nexts for the
// count, the count, the current identifier.
TEST(ClientChecks, OnlyWhatTheLibraryReadsIsAnAssumption) {
    std::set<Assumption> assumptions;
    // Goes through the enumerators by their integer values, so it needs them to run from 0 without
    // gaps up to StatusWrittenOnSuccess. One that turns from note to assumption, or back, changes
    // the set and fails the comparison.
    for (int index = 0; index <= static_cast<int>(Assumption::StatusWrittenOnSuccess); ++index) {
        const auto assumption = static_cast<Assumption>(index);
        if (!dirtools::isNote(assumption)) assumptions.insert(assumption);
    }
    EXPECT_EQ(assumptions, (std::set<Assumption>{Assumption::MappingListOpens, Assumption::MappingNextsHandOutRecords,
                                                 Assumption::MappingCountCoversRecords, Assumption::EntryListOpens,
                                                 Assumption::EntryNextsHandOutRecords,
                                                 Assumption::EntryCountCoversRecords, Assumption::CurrentIdIsFilled}));
}

// Three mapping records and two entries, all different, with the switches
// of one fault.
std::string directoryWith(const std::string &mappingSwitches, const std::string &entrySwitches,
                          const std::string &currentId) {
    // A list's switches are pasted before its records, so they must bring their own final comma:
    // "reportedCount": 5, gives {"reportedCount": 5, "records": [...]. currentId comes without
    // one, as the comma is added here; when it is empty, both the member and the comma are left
    // out. It may carry other top-level members too, as kUntidyWithCurrentId does.
    return "{" + currentId + (currentId.empty() ? "" : ", ") + R"("mappingList": {)" + mappingSwitches +
           R"( "records": [
             {"firstCode": "A1", "secondCode": "B1", "scopeCode": "S1"},
             {"firstCode": "A2", "secondCode": "B2", "scopeCode": "S1"},
             {"firstCode": "A3", "secondCode": "B3", "scopeCode": "S2"}]},
           "entryList": {)" + entrySwitches + R"( "entries": [
             {"entryId": "E1", "entryName": "SMITH"},
             {"entryId": "E2", "entryName": "JONES"}]}})";
}

// One served directory and what the checks must make of it. notHolding is the complete set of
// lines that do not hold, notes included, while answersErrors and misbehaves leave the notes out:
// a close that fails is in the map, yet both flags stay false.
struct FaultCase {
    const char *about;
    std::string mappingSwitches, entrySwitches, currentId;
    std::map<Assumption, Outcome> notHolding;
    std::string figures;  // seen in the line of the first assumption (not note) that fails
    bool answersErrors, misbehaves;
};

const char kCurrentId[] = R"("currentId": "U0000001")";
const char kUntidyWithCurrentId[] = R"("clientStyle": "untidy", "currentId": "U0000001")";

TEST(ClientChecks, EachFaultFailsTheAssumptionsItBreaks) {
    const Outcome error = Outcome::AnswersError, misbehaves = Outcome::Misbehaves, untried = Outcome::Untried;
    // A list that does not open leaves nothing to read, so its other checks are Untried and not
    // failed. StatusWrittenOnSuccess goes with the mapping list because it is judged on an
    // OpenMappingList that succeeds; entryListUnread therefore does not have it.
    const std::map<Assumption, Outcome> mappingListUnread = {
        {Assumption::MappingListOpens, error},           {Assumption::MappingNextsHandOutRecords, untried},
        {Assumption::MappingCountCoversRecords, untried}, {Assumption::MappingListCloses, untried},
        {Assumption::MappingListsStayIndependent, untried}, {Assumption::StatusWrittenOnSuccess, untried}};
    const std::map<Assumption, Outcome> entryListUnread = {
        {Assumption::EntryListOpens, error},           {Assumption::EntryNextsHandOutRecords, untried},
        {Assumption::EntryCountCoversRecords, untried}, {Assumption::EntryListCloses, untried},
        {Assumption::EntryListsStayIndependent, untried}};
    // The figures follow from three mapping records and two entries. With a reported count of 5,
    // the nexts at 0, 1 and 2 deliver and the one at 3 answers 104: an error, so the count and the
    // independence of the lists are not tried. With a count of 2, both nexts deliver, and one more
    // at position 2 still hands out the third record: no error, but the count misbehaves. A
    // failing returnCode is AnswersError; a success that delivers nothing, or something wrong, is
    // Misbehaves.
    const FaultCase cases[] = {
        {"no fault", "", "", kCurrentId, {}, "", false, false},
        {"InitializeClient needed and helping", "", R"("needsInitialize": true,)", kCurrentId, {}, "", false, false},
        {"an untidy client needing InitializeClient", "", R"("needsInitialize": true,)", kUntidyWithCurrentId, {},
         "", false, false},
        {"the mapping open fails", R"("openReturnCode": 7,)", "", kCurrentId, mappingListUnread, "returnCode 7", true,
         false},
        {"-1445 after InitializeClient too", "", R"("needsInitialize": true, "initializeHelps": false,)",
         kCurrentId, entryListUnread, "returnCode -1445, InitializeClient returnCode 0, then returnCode -1445", true,
         false},
        {"a count above the records", R"("reportedCount": 5,)", "", kCurrentId,
         {{Assumption::MappingNextsHandOutRecords, error},
          {Assumption::MappingCountCoversRecords, untried},
          {Assumption::MappingListsStayIndependent, untried}},
         "NextMapping at position 3 of 5 failed: returnCode 104", true, false},
        {"a count below the records", R"("reportedCount": 2,)", "", kCurrentId,
         {{Assumption::MappingCountCoversRecords, misbehaves}},
         "count 2, next at position 2 answered returnCode 0 with a record", false, true},
        {"a first next that succeeds without a record", "", R"("nextFailure": {"at": 0, "returnCode": 0},)",
         kCurrentId,
         {{Assumption::EntryNextsHandOutRecords, misbehaves},
          {Assumption::EntryCountCoversRecords, untried},
          {Assumption::EntryListsStayIndependent, untried}},
         "NextEntry at position 0 of 2 answered returnCode 0 but set no record pointer", false, true},
        // The record pointer is the list's, not cleared before a next: a later
        // success that leaves it hands out the record it points at.
        {"a later next that succeeds and leaves the pointer", "", R"("nextFailure": {"at": 1, "returnCode": 0},)",
         kCurrentId, {}, "", false, false},
        {"a next that fails", "", R"("nextFailure": {"at": 0, "returnCode": 9},)", kCurrentId,
         {{Assumption::EntryNextsHandOutRecords, error},
          {Assumption::EntryCountCoversRecords, untried},
          {Assumption::EntryListsStayIndependent, untried}},
         "NextEntry at position 0 of 2 failed: returnCode 9", true, false},
        // The library never reads a close's status: a note, the client fits.
        {"a mapping close that fails", R"("closeReturnCode": 4,)", "", kCurrentId,
         {{Assumption::MappingListCloses, error}}, "", false, false},
        {"an entry close that fails", "", R"("closeReturnCode": -2,)", kCurrentId,
         {{Assumption::EntryListCloses, error}}, "", false, false},
        {"an identifier filled with zero bytes", "", "", R"("currentId": {"hex": "55 31"})",
         {{Assumption::CurrentIdIsFilled, misbehaves}}, "{\"hex\": \"55 31\"}: byte 2 is a zero byte", false, true},
        {"no current identifier", "", "", "", {{Assumption::CurrentIdIsFilled, error}}, "returnCode 105", true, false},
        {"GetCurrentId fails", "", "", R"("currentId": "U1", "currentIdReturnCode": 3)",
         {{Assumption::CurrentIdIsFilled, error}}, "returnCode 3", true, false},
        // Whether the client tolerates lists read at once is its own matter: a note.
        {"mapping lists sharing one position", R"("sharedPosition": true,)", "", kCurrentId,
         {{Assumption::MappingListsStayIndependent, misbehaves}}, "", false, false},
        {"entry lists sharing one position", "", R"("sharedPosition": true,)", kCurrentId,
         {{Assumption::EntryListsStayIndependent, misbehaves}}, "", false, false},
    };
    for (const FaultCase &c : cases) {
        // The directory must be served before runChecks, whose linked client answers from it; each
        // case brings its own, so no fault carries over to the next.
        served::serveText("directory.json", directoryWith(c.mappingSwitches, c.entrySwitches, c.currentId));
        const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
        // The whole maps are compared, so a fault that also breaks an assumption the case does not
        // list fails here, just as one that breaks too little does.
        EXPECT_EQ(notHolding(lines), c.notHolding) << c.about << "\n" << linesText(lines);
        const dirtools::CheckSummary summary = dirtools::summarize(lines);
        EXPECT_EQ(summary.answersErrors, c.answersErrors) << c.about;
        EXPECT_EQ(summary.misbehaves, c.misbehaves) << c.about;
        for (const dirtools::CheckLine &line : lines) {
            // Finds the first assumption that was tried and failed, compares its figures and
            // stops; later failures are covered by the map alone. Untried lines are passed over
            // because the cause stands in the line that failed. Where only notes fail, no line
            // gets this far and figures is not compared.
            if (line.holds() || dirtools::isNote(line.assumption) || line.outcome == Outcome::Untried) continue;
            EXPECT_NE(line.figures.find(c.figures), std::string::npos) << c.about << "\n" << linesText(lines);
            break;
        }
    }
}

TEST(ClientChecks, NotesSayWhatTheLibraryDoesNotRead) {
    // Two faults at once, both in what only notes report, so each note must show its finding while
    // the verdict stays good.
    served::serveText("directory.json",
                      directoryWith(R"("closeReturnCode": 4, "sharedPosition": true,)", "", kCurrentId));
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
    const std::string text = linesText(lines);
    // The newline in the pattern requires the line to end after the remark that the library does
    // not read the status.
    EXPECT_NE(
        text.find("note   CloseMappingList answers returnCode 0: returnCode 4, which the library does not read\n"),
        std::string::npos)
        << text;
    // Matched only up to "no: ", since the figures after it are not fixed by this test; the advice
    // that ends a line is looked for separately below.
    EXPECT_NE(text.find("note   two mapping lists open at once from two threads stay independent: no: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("an application must not query this client from two threads at once\n"), std::string::npos)
        << text;
    // Two notes do not hold, and still the summary counts no failure.
    EXPECT_EQ(dirtools::summaryLine(dirtools::summarize(lines)), "all 7 assumptions hold");
}

TEST(ClientChecks, AClientWithoutItsDirectoryAnswersErrorsOnly) {
    // A path with no file behind it: the client is there and answers, but has no directory to
    // answer from.
    served::serveFile(served::testFilePath("missing.json"));
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
    const dirtools::CheckSummary summary = dirtools::summarize(lines);
    EXPECT_TRUE(summary.answersErrors) << linesText(lines);
    EXPECT_FALSE(summary.misbehaves) << linesText(lines);
    // No assumption may hold here. The three that fail are the two opens and the current
    // identifier; the four not tried are the nexts and the count of each list, which need an open
    // list.
    EXPECT_EQ(summary.failing + summary.untried, summary.assumptions) << linesText(lines);
    EXPECT_EQ(dirtools::summaryLine(summary), "3 of 7 assumptions fail, 4 not tried") << linesText(lines);
    for (const dirtools::CheckLine &line : lines) {
        const std::string text = dirtools::checkLineText(line);
        if (line.outcome == Outcome::Untried && !dirtools::isNote(line.assumption)) {
            // The tag is four letters and three blanks, seven characters, as wide as "note   ", so
            // the texts after it line up.
            EXPECT_EQ(text.substr(0, 7), "skip   ") << text;
        }
    }
}

// Information, never a failure: whether a call that succeeds writes returnCode.
TEST(ClientChecks, TellWhetherTheClientWritesTheStatusOnSuccess) {
    // The figures show the status before and after the call: it holds 1515870810 going in, so a
    // client that writes it turns it into 0, and one that does not leaves that number standing.
    const struct {
        std::string topLevel;
        const char *figures;
    } cases[] = {
        {kCurrentId, "yes: OpenMappingList turned returnCode 1515870810 into 0"},
        {kUntidyWithCurrentId, "no: OpenMappingList left returnCode 1515870810 as it was"},
    };
    for (const auto &c : cases) {
        served::serveText("directory.json", directoryWith("", "", c.topLevel));
        const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
        // An ASSERT, because the expectations below read the last line and would judge another
        // check if the order changed.
        ASSERT_EQ(lines.back().assumption, Assumption::StatusWrittenOnSuccess);
        // The note holds for both clients: either behaviour is accepted, and only the text tells
        // them apart.
        EXPECT_TRUE(lines.back().holds());
        const std::string expected = "note   a call that succeeds writes returnCode 0: " + std::string(c.figures);
        // Compares the start of the line only, so words may follow the figures. A line shorter
        // than expected gives a shorter substr and fails the comparison.
        EXPECT_EQ(dirtools::checkLineText(lines.back()).substr(0, expected.size()), expected) << linesText(lines);
    }
}

}  // namespace
