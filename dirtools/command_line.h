// The tools' command lines as a user meets them: --help (-h, and /? on
// Windows) prints the usage to standard output, --version the version and
// the commit, each written and checked as every output of the tools is; an
// argument a tool does not take is one line on standard error, with the
// option meant when it is near one.
#ifndef DIRBRIDGE_DIRTOOLS_COMMAND_LINE_H
#define DIRBRIDGE_DIRTOOLS_COMMAND_LINE_H

#include <string>
#include <vector>

namespace dirtools {

// The exit status of a command line the tool does not take.
constexpr int kUsageStatus = 2;

// --help or -h, and on Windows also /?.
bool isHelpOption(const char *argument);

// Writes the usage to standard output: exit status 0, or 1 (with one line on
// standard error) when it cannot be written.
int printUsage(const char *tool, const std::string &usage);

// "TOOL (dirbridge) 0.1.0, commit 1a2b3c4" on standard output: 0, or 1 as printUsage.
int printVersion(const char *tool);

// The option of `known` nearest to `argument` (by edits of one character),
// or empty when none is within two edits.
std::string nearestOption(const std::string &argument, const std::vector<std::string> &known);

// One line on standard error for an argument the tool does not take, naming
// the nearest option of `known` when there is one: answers kUsageStatus.
int refuseArgument(const char *tool, const std::string &argument, const std::vector<std::string> &known);

}  // namespace dirtools

#endif
