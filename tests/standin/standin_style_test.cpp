// The stand-in's untidy client style, seen through the client's operations:
// a success leaves the status block alone, the records of a list share one
// buffer that each next overwrites and the close poisons, a failed next
// points at that poison, and InitializeClient and the open after it answer
// nonzero codes of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client_style.h"
#include "directory_client.h"
#include "served_file.h"

namespace {

constexpr std::int32_t kLeftOver = 77;  // in the status block before each call

std::int32_t codeAfter(StatusBlock *status) {
    const std::int32_t code = returnCodeOf(*status);
    setReturnCode(status, kLeftOver);
    return code;
}

void serveText(const std::string &text) {
    const std::string path = served::testFilePath("directory.json");
    served::writeFile(path, text);
    served::serveFile(path);
}

std::string codeAt(const unsigned char *record) { return std::string(reinterpret_cast<const char *>(record), 8); }

TEST(UntidyStandIn, HandsEveryRecordOutOfOneBufferThatTheNextOverwritesAndTheClosePoisons) {
    serveText(R"({"clientStyle": "untidy", "mappingList": {
        "nextFailure": {"at": 2, "returnCode": 9}, "records": [
          {"firstCode": "A1"}, {"firstCode": "A2"}, {"firstCode": "A3"}]}})");
    StatusBlock status{};
    setReturnCode(&status, kLeftOver);
    ListHandle handle = 0;
    ListCount count = 0;
    OpenMappingList("MAP", &handle, &count, &status);
    EXPECT_EQ(codeAfter(&status), kLeftOver);
    EXPECT_EQ(count, 3);
    const unsigned char *first = nullptr, *second = nullptr, *failed = nullptr;
    NextMapping(handle, &first, &status);
    EXPECT_EQ(codeAfter(&status), kLeftOver);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(codeAt(first), "A1      ");
    NextMapping(handle, &second, &status);
    EXPECT_EQ(codeAfter(&status), kLeftOver);
    EXPECT_EQ(second, first);
    EXPECT_EQ(codeAt(first), "A2      ");
    NextMapping(handle, &failed, &status);
    EXPECT_EQ(codeAfter(&status), 9);
    EXPECT_EQ(failed, first);
    EXPECT_TRUE(standin::recordBufferIsPoisoned(failed));
    CloseMappingList(handle, &status);
    EXPECT_EQ(codeAfter(&status), kLeftOver);
    EXPECT_TRUE(standin::recordBufferIsPoisoned(first));
}

TEST(UntidyStandIn, AnswersCodesOfItsOwnWhereTheTidyStandInAnswers0OrRepeatsItself) {
    serveText(R"({"clientStyle": "untidy", "currentId": "U1",
        "currentIdReturnCode": 8, "currentIdBytesOnFailure": 3,
        "entryList": {"needsInitialize": true, "initializeHelps": false, "entries": []}})");
    StatusBlock status{};
    setReturnCode(&status, kLeftOver);
    ListHandle handle = 0;
    ListCount count = 0;
    OpenEntryList(&handle, &count, &status);
    EXPECT_EQ(codeAfter(&status), kNeedsInitStatus);
    InitializeClient(nullptr, nullptr, nullptr, &status);
    EXPECT_EQ(codeAfter(&status), standin::kInitializeRemark);
    OpenEntryList(&handle, &count, &status);
    EXPECT_EQ(codeAfter(&status), standin::kStillUninitialized);
    char buffer[kCurrentIdBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    GetCurrentId(buffer, &status);
    EXPECT_EQ(codeAfter(&status), 8);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "U1 xxxxxxxxx");  // 3 bytes written, then the failure
}

}  // namespace
