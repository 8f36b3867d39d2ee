// dirclient-check's assumptions: all hold on the sample directory, and each
// fault a directory file injects fails the assumptions it breaks, no other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client_checks.h"
#include "served_directory.h"

namespace {

using dirtools::Assumption;

std::set<Assumption> failingOf(const std::vector<dirtools::CheckLine> &lines) {
    std::set<Assumption> failing;
    for (const dirtools::CheckLine &line : lines) {
        if (!line.holds) failing.insert(line.assumption);
    }
    return failing;
}

std::string linesText(const std::vector<dirtools::CheckLine> &lines) {
    std::string text;
    for (const dirtools::CheckLine &line : lines) text += dirtools::checkLineText(line) + "\n";
    return text;
}

TEST(ClientChecks, AllHoldOnTheSampleDirectory) {
    served::serveFile(DIRBRIDGE_SAMPLE_DIRECTORY);
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(Assumption::StatusWrittenOnSuccess) + 1);
    EXPECT_EQ(failingOf(lines), std::set<Assumption>()) << linesText(lines);
}

// Three mapping records and two entries, all different, with the switches
// of one fault.
std::string directoryWith(const std::string &mappingSwitches, const std::string &entrySwitches,
                          const std::string &currentId) {
    return "{" + currentId + (currentId.empty() ? "" : ", ") + R"("mappingList": {)" + mappingSwitches +
           R"( "records": [
             {"firstCode": "A1", "secondCode": "B1", "scopeCode": "S1"},
             {"firstCode": "A2", "secondCode": "B2", "scopeCode": "S1"},
             {"firstCode": "A3", "secondCode": "B3", "scopeCode": "S2"}]},
           "entryList": {)" + entrySwitches + R"( "entries": [
             {"entryId": "E1", "entryName": "SMITH"},
             {"entryId": "E2", "entryName": "JONES"}]}})";
}

struct FaultCase {
    const char *about;
    std::string mappingSwitches, entrySwitches, currentId;
    std::set<Assumption> failing;
    std::string figures;  // seen in the line of the first failing assumption
};

const char kCurrentId[] = R"("currentId": "U0000001")";
const char kUntidyWithCurrentId[] = R"("clientStyle": "untidy", "currentId": "U0000001")";

TEST(ClientChecks, EachFaultFailsTheAssumptionsItBreaks) {
    const std::set<Assumption> mappingListUnread = {
        Assumption::MappingListOpens, Assumption::MappingNextsHandOutRecords, Assumption::MappingCountCoversRecords,
        Assumption::MappingListCloses, Assumption::MappingListsStayIndependent};
    const std::set<Assumption> entryListUnread = {
        Assumption::EntryListOpens, Assumption::EntryNextsHandOutRecords, Assumption::EntryCountCoversRecords,
        Assumption::EntryListCloses, Assumption::EntryListsStayIndependent};
    const std::set<Assumption> entryNextsFail = {Assumption::EntryNextsHandOutRecords,
                                                 Assumption::EntryCountCoversRecords,
                                                 Assumption::EntryListsStayIndependent};
    const FaultCase cases[] = {
        {"no fault", "", "", kCurrentId, {}, ""},
        {"InitializeClient needed and helping", "", R"("needsInitialize": true,)", kCurrentId, {}, ""},
        {"an untidy client needing InitializeClient", "", R"("needsInitialize": true,)", kUntidyWithCurrentId, {},
         ""},
        {"the mapping open fails", R"("openReturnCode": 7,)", "", kCurrentId, mappingListUnread, "returnCode 7"},
        {"-1445 after InitializeClient too", "", R"("needsInitialize": true, "initializeHelps": false,)",
         kCurrentId, entryListUnread, "returnCode -1445, InitializeClient returnCode 0, then returnCode -1445"},
        {"a count above the records", R"("reportedCount": 5,)", "", kCurrentId,
         {Assumption::MappingNextsHandOutRecords, Assumption::MappingCountCoversRecords,
          Assumption::MappingListsStayIndependent},
         "NextMapping at position 3 of 5 failed: returnCode 104"},
        {"a count below the records", R"("reportedCount": 2,)", "", kCurrentId,
         {Assumption::MappingCountCoversRecords}, "count 2, next at position 2 answered returnCode 0 with a record"},
        {"a next that succeeds without a record", "", R"("nextFailure": {"at": 1, "returnCode": 0},)", kCurrentId,
         entryNextsFail, "NextEntry at position 1 of 2 answered returnCode 0 but set no record pointer"},
        {"a next that fails", "", R"("nextFailure": {"at": 0, "returnCode": 9},)", kCurrentId, entryNextsFail,
         "NextEntry at position 0 of 2 failed: returnCode 9"},
        {"a mapping close that fails", R"("closeReturnCode": 4,)", "", kCurrentId, {Assumption::MappingListCloses},
         "returnCode 4"},
        {"an entry close that fails", "", R"("closeReturnCode": -2,)", kCurrentId, {Assumption::EntryListCloses},
         "returnCode -2"},
        {"an identifier filled with zero bytes", "", "", R"("currentId": {"hex": "55 31"})",
         {Assumption::CurrentIdIsFilled}, "{\"hex\": \"55 31\"}: byte 2 is a zero byte"},
        {"no current identifier", "", "", "", {Assumption::CurrentIdIsFilled}, "returnCode 105"},
        {"GetCurrentId fails", "", "", R"("currentId": "U1", "currentIdReturnCode": 3)",
         {Assumption::CurrentIdIsFilled}, "returnCode 3"},
        {"mapping lists sharing one position", R"("sharedPosition": true,)", "", kCurrentId,
         {Assumption::MappingListsStayIndependent}, "differs from the list's record"},
        {"entry lists sharing one position", "", R"("sharedPosition": true,)", kCurrentId,
         {Assumption::EntryListsStayIndependent}, "differs from the list's record"},
    };
    for (const FaultCase &c : cases) {
        served::serveText("directory.json", directoryWith(c.mappingSwitches, c.entrySwitches, c.currentId));
        const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
        EXPECT_EQ(failingOf(lines), c.failing) << c.about << "\n" << linesText(lines);
        for (const dirtools::CheckLine &line : lines) {
            if (line.holds) continue;
            EXPECT_NE(line.figures.find(c.figures), std::string::npos) << c.about << "\n" << linesText(lines);
            break;
        }
    }
}

TEST(ClientChecks, AClientWithoutItsDirectoryFailsThemAll) {
    served::serveFile(served::testFilePath("missing.json"));
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(dirtools::linkedClientOperations());
    EXPECT_EQ(failingOf(lines).size(), lines.size() - 1) << linesText(lines);  // all but the information
}

// Information, never a failure: whether a call that succeeds writes returnCode.
TEST(ClientChecks, TellWhetherTheClientWritesTheStatusOnSuccess) {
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
        ASSERT_EQ(lines.back().assumption, Assumption::StatusWrittenOnSuccess);
        EXPECT_TRUE(lines.back().holds);
        const std::string expected = "note   a call that succeeds writes returnCode 0: " + std::string(c.figures);
        EXPECT_EQ(dirtools::checkLineText(lines.back()).substr(0, expected.size()), expected) << linesText(lines);
    }
}

}  // namespace
