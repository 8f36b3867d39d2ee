// dirclient-check: loads the DirectoryClient library as the tools find it,
// says whether it fits (its word size and exports, and on Windows its
// calling convention and export names against this build's dirbridge.dll),
// then runs each operation the library relies on and prints one line per
// assumption (holds, FAILS, skip when it needs one that failed) and per note,
// with what it saw. It ends with one verdict, which tells a client that does
// not fit from one that fits but answers errors (likely not set up, or not
// connected: what the client itself wrote meanwhile is shown above it), and
// from one that fits but does not behave as the library relies on.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client_checks.h"
#include "client_loader.h"
#include "client_operations.h"
#include "client_output.h"
#include "command_line.h"
#include "standard_output.h"

#ifdef _WIN32
#include "library_client_imports.h"  // written by the build from dirbridge.dll's import table
#endif

namespace {

const char kTool[] = "dirclient-check";

enum Status {
    kAllHold = 0,
    kNotFoundOrDoesNotFit = 1,
    kAnswersErrors = 3,
    kDoesNotBehave = 4,
};

#ifdef _WIN32
const char kUsage[] =
    "usage: dirclient-check\n"
    "       dirclient-check --help | -h | /? | --version\n"
    "Checks the DirectoryClient.dll that dirbridge.dll would use: whether this build\n"
    "of dirbridge.dll fits it (its word size, calling convention and export names),\n"
    "then each assumption dirbridge makes of it, one line each (holds, FAILS, or skip\n"
    "when it needs one that failed), and what the library does not rely on (note).\n"
    "It loads DirectoryClient.dll itself: from its own folder (bin\\, beside\n"
    "dirbridge.dll), else from the DLL search path. The stand-in DirectoryClient.dll\n"
    "serves the directory file that DIRECTORY_CLIENT_DATA names.\n"
    "Exit status:\n"
    "  0  it fits and every assumption holds\n"
    "  1  DirectoryClient.dll was not found, does not load, or does not fit this build\n"
    "  2  the command line is wrong\n"
    "  3  it fits, but answers errors: it may not be set up, or not connected\n"
    "  4  it fits, but does not behave as dirbridge relies on\n";
#else
const char kUsage[] =
    "usage: dirclient-check\n"
    "       dirclient-check --help | -h | --version\n"
    "Checks the libDirectoryClient.so that libdirbridge.so would use: whether it\n"
    "fits (its word size and exports), then each assumption dirbridge makes of it,\n"
    "one line each (holds, FAILS, or skip when it needs one that failed), and what\n"
    "the library does not rely on (note).\n"
    "It loads libDirectoryClient.so itself: from its own folder, else from ../lib\n"
    "(beside libdirbridge.so), else from the library search path. The stand-in\n"
    "libDirectoryClient.so serves the directory file that DIRECTORY_CLIENT_DATA names.\n"
    "Exit status:\n"
    "  0  it fits and every assumption holds\n"
    "  1  libDirectoryClient.so was not found, does not load, or does not fit\n"
    "  2  the command line is wrong\n"
    "  3  it fits, but answers errors: it may not be set up, or not connected\n"
    "  4  it fits, but does not behave as dirbridge relies on\n";
#endif

std::string returnCodesText(const std::vector<std::int32_t> &codes) {
    std::string text = codes.size() == 1 ? "returnCode " : "returnCodes ";
    for (std::size_t index = 0; index < codes.size(); ++index) {
        text += (index ? ", " : "") + std::to_string(codes[index]);
    }
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        const bool help = dirtools::isHelpOption(argv[1]), version = std::strcmp(argv[1], "--version") == 0;
        if (argc == 2 && help) return dirtools::printUsage(kTool, kUsage);
        if (argc == 2 && version) return dirtools::printVersion(kTool);
        return dirtools::refuseArgument(kTool, argv[help || version ? 2 : 1], {"--help", "--version"});
    }

    // What the client writes while it is loaded and called comes after the report.
    dirtools::StandardErrorCapture capture;
#ifdef _WIN32
    const std::vector<std::string> imports = {DIRBRIDGE_LIBRARY_CLIENT_IMPORTS};
    const dirtools::LoadedClient client = dirtools::loadClient(&imports);
#else
    const dirtools::LoadedClient client = dirtools::loadClient(nullptr);
#endif
    std::vector<dirtools::CheckLine> checks;
    if (client.callable) checks = dirtools::runChecks(client.operations);  // never with the wrong convention
    const std::vector<std::string> clientLines = dirtools::capturedLines(capture.finish());

    std::string report;
    for (const std::string &line : client.lines) report += line + "\n";
    std::string verdict;
    int status = kNotFoundOrDoesNotFit;
    if (client.callable) {
        for (const dirtools::CheckLine &line : checks) report += dirtools::checkLineText(line) + "\n";
        const dirtools::CheckSummary summary = dirtools::summarize(checks);
        report += dirtools::summaryLine(summary) + "\n";
        const std::string fits = client.name + " fits";
        if (client.fit != dirtools::ClientFit::Fits) {
            verdict = "this build's dirbridge.dll does not fit " + client.name + ": rebuild it as said above";
        } else if (summary.misbehaves) {
            verdict = "DOES NOT BEHAVE: " + fits + ", but does not do what dirbridge relies on: see the FAILS "
                      "lines above";
            status = kDoesNotBehave;
        } else if (summary.answersErrors) {
            verdict = "ANSWERS ERRORS: " + fits + ", but answers errors (" + returnCodesText(summary.returnCodes) +
                      "): it may not be set up, or not connected to its directory" +
                      (clientLines.empty() ? std::string() : "; what it wrote is above");
            status = kAnswersErrors;
        } else {
            status = 0;
        }
    }
    if (!clientLines.empty()) {
        report += client.name + " wrote, while it was checked:\n";
        for (const std::string &line : clientLines) report += "  " + line + "\n";
    }
    // The last line is the verdict (the summary when every assumption holds),
    // said again after what the client wrote.
    if (!verdict.empty()) {
        report += verdict + "\n";
    } else if (!clientLines.empty()) {
        report += (client.callable ? dirtools::summaryLine(dirtools::summarize(checks)) : client.verdict) + "\n";
    }
    // A report that does not reach its reader is no success.
    if (!dirtools::writeStandardOutput(kTool, report)) return 1;
    return status;
}
