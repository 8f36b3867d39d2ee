// dirclient-check: runs each operation the library relies on against the
// DirectoryClient beside it and prints one line per assumption, holds or
// FAILS, with what it saw. Exit status 0 only when every assumption holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "client_checks.h"
#include "standard_output.h"

int main(int argc, char **argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0;
        std::fputs("usage: dirclient-check\n"
                   "Checks what the library relies on of DirectoryClient, one line per assumption.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks();
    std::size_t failing = 0;
    std::string report;
    for (const dirtools::CheckLine &line : lines) {
        report += dirtools::checkLineText(line) + "\n";
        if (!line.holds) ++failing;
    }
    if (failing == 0) {
        report += "all " + std::to_string(lines.size()) + " assumptions hold\n";
    } else {
        report += std::to_string(failing) + " of " + std::to_string(lines.size()) + " assumptions fail\n";
    }
    // A report that does not reach its reader is no success.
    if (!dirtools::writeStandardOutput("dirclient-check", report)) return 1;
    return failing == 0 ? 0 : 1;
}
