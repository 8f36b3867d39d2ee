// dirclient-check: runs each operation the library relies on against the
// DirectoryClient beside it and prints one line per assumption, holds or
// FAILS, with what it saw. Exit status 0 only when every assumption holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "client_checks.h"

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dirclient-check (dirbridge) %s\n", DIRBRIDGE_VERSION);
        return 0;
    }
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0;
        std::fputs("usage: dirclient-check [--version]\n"
                   "Checks what the library relies on of DirectoryClient, one line per assumption.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks();
    std::size_t assumptions = 0, failing = 0;
    for (const dirtools::CheckLine &line : lines) {
        std::printf("%s\n", dirtools::checkLineText(line).c_str());
        if (dirtools::isInformation(line.assumption)) continue;
        ++assumptions;
        if (!line.holds) ++failing;
    }
    if (failing == 0) {
        std::printf("all %s assumptions hold\n", std::to_string(assumptions).c_str());
        return 0;
    }
    std::printf("%s of %s assumptions fail\n", std::to_string(failing).c_str(), std::to_string(assumptions).c_str());
    return 1;
}
