// dirclient-check: runs each operation the library relies on against the
// DirectoryClient beside it and prints one line per assumption, holds or
// FAILS, with what it saw. Exit status 0 only when every assumption holds.
// On Windows it first loads DirectoryClient.dll itself and reports whether
// this build's dirbridge.dll fits it; the checks call it only when they can
// do so with its own calling convention.
#include <cstdio>
#include <cstring>
#include <string>

#include "client_checks.h"
#include "client_operations.h"
#include "standard_output.h"

#ifdef _WIN32
#include "client_dll.h"
#include "library_client_imports.h"  // written by the build from dirbridge.dll's import table
#endif

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return dirtools::writeStandardOutput("dirclient-check", std::string("dirclient-check (dirbridge) ") +
                                                                   DIRBRIDGE_VERSION + "\n")
                   ? 0
                   : 1;
    }
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0;
        std::fputs("usage: dirclient-check [--version]\n"
                   "Checks what the library relies on of DirectoryClient, one line per assumption.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::string report;
#ifdef _WIN32
    dirtools::ClientOperations client;
    const dirtools::ClientDllFacts dll = dirtools::loadClientDll(&client);
    const dirtools::BuiltLibrary library = {dirtools::conventionOfThisBuild(), {DIRBRIDGE_LIBRARY_CLIENT_IMPORTS}};
    const dirtools::ClientDllReport fit = dirtools::reportOn(dll, library);
    for (const std::string &line : fit.lines) report += line + "\n";
    if (!fit.conventionFits) {  // no check calls it with the wrong convention
        dirtools::writeStandardOutput("dirclient-check", report);
        return 1;
    }
#else
    const dirtools::ClientOperations &client = dirtools::linkedClientOperations();
#endif
    const std::vector<dirtools::CheckLine> lines = dirtools::runChecks(client);
    std::size_t assumptions = 0, failing = 0;
    for (const dirtools::CheckLine &line : lines) {
        report += dirtools::checkLineText(line) + "\n";
        if (dirtools::isInformation(line.assumption)) continue;
        ++assumptions;
        if (!line.holds) ++failing;
    }
    if (failing == 0) {
        report += "all " + std::to_string(assumptions) + " assumptions hold\n";
    } else {
        report += std::to_string(failing) + " of " + std::to_string(assumptions) + " assumptions fail\n";
    }
    bool fits = true;
#ifdef _WIN32
    if (!fit.fits) {
        report += "this build's dirbridge.dll does not fit DirectoryClient.dll: rebuild it as said above\n";
        fits = false;
    }
#endif
    // A report that does not reach its reader is no success.
    if (!dirtools::writeStandardOutput("dirclient-check", report)) return 1;
    return failing == 0 && fits ? 0 : 1;
}
