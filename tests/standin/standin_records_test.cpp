// The records the stand-in hands out, compared whole with records written
// here byte by byte at offsets spelt out as numbers, apart from the layout
// the library and the stand-in share: the stand-in lays its records out as
// the client does. Bytes no field holds are zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "directory_client.h"
#include "served_file.h"

namespace {

using Pieces = std::vector<std::pair<std::size_t, std::string>>;

std::string recordOf(std::size_t size, const Pieces &pieces) {
    std::string record(size, '\0');
    for (const auto &piece : pieces) record.replace(piece.first, piece.second.size(), piece.second);
    return record;
}

int DIRECTORY_CLIENT_CALL OpenMappingRecords(std::uint16_t *handle, std::uint16_t *count, StatusBlock *status) {
    return OpenMappingList("MAP", handle, count, status);
}

// Walks one list whole and compares each record it hands out with the next
// of `expected`.
void expectRecords(int(DIRECTORY_CLIENT_CALL *open)(std::uint16_t *, std::uint16_t *, StatusBlock *),
                   int(DIRECTORY_CLIENT_CALL *next)(std::uint16_t, const unsigned char **, StatusBlock *),
                   int(DIRECTORY_CLIENT_CALL *close)(std::uint16_t, StatusBlock *),
                   const std::vector<std::string> &expected) {
    StatusBlock status{};
    ListHandle handle = 0;
    ListCount count = 0;
    open(&handle, &count, &status);
    ASSERT_EQ(returnCodeOf(status), 0);
    ASSERT_EQ(count, expected.size());
    for (const std::string &record : expected) {
        const unsigned char *served = nullptr;
        next(handle, &served, &status);
        ASSERT_EQ(returnCodeOf(status), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(served), record.size()), record);
    }
    close(handle, &status);
}

TEST(StandInRecords, HoldEachFieldWhereTheClientPutsIt) {
    const std::string path = served::testFilePath("directory.json");
    served::writeFile(path, R"({"mappingList": {"records": [
          {"firstCode": "A1", "secondCode": "B2", "scopeCode": "S3"}]},
        "entryList": {"entries": [
          {"entryId": "E1", "entryKind": 6, "entryName": "SMITH, JOHN", "kind6Id": "K1",
           "overrideName": "TAYLOR", "overrideId": "X1"},
          {"entryId": "E2", "entryKind": 255, "entryName": ")" + std::string(30, 'N') + R"("}]}})");
    served::serveFile(path);
    // MappingRecord, 44 bytes: firstCode 0-7, secondCode 8-15, scopeCode 36-43.
    const std::vector<std::string> mappings = {recordOf(44, {{0, "A1      "}, {8, "B2      "}, {36, "S3      "}})};
    // EntryRecord, 503 bytes: entryId 0-7, entryKind 74, entryName from 86,
    // kind6Id 451-458, overrideName 474-494, overrideId 495-502.
    const std::vector<std::string> entries = {
        recordOf(503, {{0, "E1      "}, {74, "\x06"}, {86, "SMITH, JOHN          "}, {451, "K1      "},
                       {474, "TAYLOR               "}, {495, "X1      "}}),
        recordOf(503, {{0, "E2      "}, {74, "\xFF"}, {86, std::string(30, 'N')}, {451, "        "},
                       {474, std::string(21, ' ')}, {495, "        "}}),
    };
    expectRecords(OpenMappingRecords, NextMapping, CloseMappingList, mappings);
    expectRecords(OpenEntryList, NextEntry, CloseEntryList, entries);
}

}  // namespace
