/*
 * Answers what the tools' command lines have in common: usage and version go to standard output,
 * and a refused argument becomes one line on standard error. A refusal searches the known options
 * by edit distance and adds the nearest as a suggestion when it is close enough. What prints here
 * returns an exit status, so a main can return it directly.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dirbridge_version.h"  // written at every build (cmake/source-version.cmake)
#include "standard_output.h"

namespace dirtools {
namespace {

// Levenshtein distance: insertions, deletions and substitutions of one byte.
std::size_t editDistance(const std::string &from, const std::string &to) {
    // One row of the distance table is enough: before each pass row[column] is the distance from
    // the bytes of from read so far to the first column bytes of to, and diagonal keeps the value
    // that the pass has just overwritten.
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t column = 0; column <= to.size(); ++column) row[column] = column;
    for (std::size_t line = 1; line <= from.size(); ++line) {
        std::size_t diagonal = row[0];
        row[0] = line;
        for (std::size_t column = 1; column <= to.size(); ++column) {
            const std::size_t above = row[column];
            const std::size_t substitution = diagonal + (from[line - 1] == to[column - 1] ? 0 : 1);
            row[column] = std::min({above + 1, row[column - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[to.size()];
}

}  // namespace

bool isHelpOption(const char *argument) {
#ifdef _WIN32
    if (std::strcmp(argument, "/?") == 0) return true;
#endif
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

int printUsage(const char *tool, const std::string &usage) { return writeStandardOutput(tool, usage) ? 0 : 1; }

int printVersion(const char *tool) {
    return writeStandardOutput(tool, std::string(tool) + " (dirbridge) " + DIRBRIDGE_VERSION_TEXT + "\n") ? 0 : 1;
}

std::string nearestOption(const std::string &argument, const std::vector<std::string> &known) {
    std::string nearest;
    std::size_t best = 3;  // more than two edits away is no longer a misspelling
    for (const std::string &option : known) {
        const std::size_t distance = editDistance(argument, option);
        // Strictly less, so of two options equally near the first in known wins. --hlep is two
        // substitutions from --help and still finds it.
        if (distance < best) {
            best = distance;
            nearest = option;
        }
    }
    return nearest;
}

int refuseArgument(const char *tool, const std::string &argument, const std::vector<std::string> &known) {
    const std::string nearest = nearestOption(argument, known);
    const std::string what = !argument.empty() && argument[0] == '-' ? "no option " : "no argument ";
    const std::string line = std::string(tool) + ": " + what + "'" + argument + "'" +
                             (nearest.empty() ? std::string() : "; did you mean " + nearest + "?") + " (" + tool +
                             " --help shows the usage)\n";
    std::fputs(line.c_str(), stderr);
    return kUsageStatus;
}

}  // namespace dirtools
