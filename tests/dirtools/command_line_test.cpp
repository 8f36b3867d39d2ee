// The tools' command lines: which arguments ask for the usage, and the option
// a misspelt one is taken for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

TEST(CommandLine, HelpIsAskedForByTheUsualSpellings) {
    EXPECT_TRUE(dirtools::isHelpOption("--help"));
    EXPECT_TRUE(dirtools::isHelpOption("-h"));
    EXPECT_FALSE(dirtools::isHelpOption("-help"));
    EXPECT_FALSE(dirtools::isHelpOption("--HELP"));
#ifdef _WIN32
    EXPECT_TRUE(dirtools::isHelpOption("/?"));
#else
    EXPECT_FALSE(dirtools::isHelpOption("/?"));  // a file name on Linux
#endif
}

TEST(CommandLine, AMisspeltOptionIsTakenForTheNearestWithinTwoEdits) {
    const std::vector<std::string> known = {"--output", "--help", "--version"};
    const struct {
        const char *argument;
        const char *nearest;
    } cases[] = {
        {"--verison", "--version"}, {"--hlep", "--help"},   {"--outptu", "--output"}, {"-version", "--version"},
        {"--output", "--output"},   {"--versions", "--version"}, {"--raw", ""},        {"findFirstCode", ""},
        {"", ""},                   {"-h", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(dirtools::nearestOption(c.argument, known), c.nearest) << c.argument;
}

}  // namespace
