// dirclient-dump [--raw] [--output FILE]: writes what the DirectoryClient library
// delivers (both lists, every field byte for byte, and the current
// identifier) as a directory file that the stand-in client serves. It loads
// the client at run time, as dirclient-check does (client_loader.h), so that
// --help and --version need none and a missing one is one line.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "client_loader.h"
#include "command_line.h"
#include "directory_dump.h"
#include "directory_text.h"
#include "file_replace.h"
#include "standard_output.h"

namespace {

#ifdef _WIN32
const char kUsage[] =
    "usage: dirclient-dump [--raw] [--output FILE]\n"
    "       dirclient-dump --help | -h | /? | --version\n"
    "Writes what DirectoryClient.dll delivers (both lists, every field byte for byte,\n"
    "and the current identifier) as a directory file that the stand-in client serves:\n"
    "to FILE (replaced whole, or left as it was) or to standard output. With --raw,\n"
    "every record as its exact bytes, those between and after the fields too.\n"
    "It loads DirectoryClient.dll itself: from its own folder (bin\\, beside\n"
    "dirbridge.dll), else from the DLL search path. The stand-in DirectoryClient.dll\n"
    "serves the directory file that DIRECTORY_CLIENT_DATA names.\n"
    "Exit status:\n"
    "  0  written\n"
    "  1  DirectoryClient.dll was not found, does not fit or answered an error, or\n"
    "     the output could not be written\n"
    "  2  the command line is wrong\n";
#else
const char kUsage[] =
    "usage: dirclient-dump [--raw] [--output FILE]\n"
    "       dirclient-dump --help | -h | --version\n"
    "Writes what libDirectoryClient.so delivers (both lists, every field byte for\n"
    "byte, and the current identifier) as a directory file that the stand-in client\n"
    "serves: to FILE (replaced whole, or left as it was) or to standard output.\n"
    "With --raw, every record as its exact bytes, those between and after the\n"
    "fields too.\n"
    "It loads libDirectoryClient.so itself: from its own folder, else from ../lib\n"
    "(beside libdirbridge.so), else from the library search path. The stand-in\n"
    "libDirectoryClient.so serves the directory file that DIRECTORY_CLIENT_DATA names.\n"
    "Exit status:\n"
    "  0  written\n"
    "  1  libDirectoryClient.so was not found, does not fit or answered an error, or\n"
    "     the output could not be written\n"
    "  2  the command line is wrong\n";
#endif

// Hides the function of the same name in dirtools, which the qualified call below reaches. The
// mode has to be set before the first byte is written.
bool writeStandardOutput(const std::string &text) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as in a file: no CR before LF
#endif
    return dirtools::writeStandardOutput("dirclient-dump", text);
}

}  // namespace

// Runs in a fixed order: the command line, the client, the whole read, the text, and only then the
// output. A failure before the last step leaves FILE untouched.
int main(int argc, char **argv) {
    const char *output = nullptr;
    dirtools::RecordForm form = dirtools::RecordForm::Fields;
    for (int index = 1; index < argc; ++index) {
        // Takes the next argument as FILE whatever it looks like, so --output --raw names a file
        // called --raw. When nothing follows, or a FILE was given already, the test fails and the
        // argument falls through to the --output branch further down.
        if (std::strcmp(argv[index], "--output") == 0 && index + 1 < argc && !output) {
            output = argv[++index];
        } else if (std::strcmp(argv[index], "--raw") == 0) {
            form = dirtools::RecordForm::Bytes;  // every record as its exact bytes
        } else if (std::strcmp(argv[index], "--version") == 0) {
            // Arguments are handled from left to right, so --version and help answer at once,
            // whatever follows them, while a wrong argument before them is refused first. No
            // client has been loaded at this point.
            return dirtools::printVersion("dirclient-dump");
        } else if (dirtools::isHelpOption(argv[index])) {
            return dirtools::printUsage("dirclient-dump", kUsage);
        } else if (std::strcmp(argv[index], "--output") == 0) {
            // Reached only by an --output that the first branch turned down: the last argument, or
            // a second one.
            std::fputs("dirclient-dump: --output takes one FILE, once (dirclient-dump --help shows the usage)\n",
                       stderr);
            return dirtools::kUsageStatus;
        } else {
            return dirtools::refuseArgument("dirclient-dump", argv[index], {"--output", "--raw", "--help", "--version"});
        }
    }
    // Passes no import names, unlike dirclient-check on Windows: the dump calls the client itself
    // and does not compare it with dirbridge.dll.
    const dirtools::LoadedClient client = dirtools::loadClient(nullptr);
    // The operations may be called only when callable is set; otherwise verdict holds the reason
    // for the one line.
    if (!client.callable) {
        std::fprintf(stderr, "dirclient-dump: %s; nothing written\n", client.verdict.c_str());
        return 1;
    }
    dirtools::DirectorySnapshot snapshot;
    std::string failure;
    if (!dirtools::readDirectory(client.operations, &snapshot, &failure)) {
        std::fprintf(stderr, "dirclient-dump: %s; nothing written\n", failure.c_str());
        return 1;
    }
    // The whole file is built in memory first, so the output is not begun until every record has
    // been read and formatted.
    const std::string text = dirtools::directoryFileText(snapshot, form);
    // Without --output the directory file is all that is printed on success; the summary below is
    // for a named FILE only.
    if (!output) return writeStandardOutput(text) ? 0 : 1;
    std::string error;
    if (!dirtools::replaceFile(output, text, &error)) {
        std::fprintf(stderr, "dirclient-dump: %s\n", error.c_str());
        return 1;
    }
    // A failing GetCurrentId does not fail the dump: the file then holds its returnCode in place
    // of the identifier, the summary says so, and the exit status is still 0.
    const std::string currentId = snapshot.currentIdReturnCode == 0
                                      ? "the current identifier"
                                      : "GetCurrentId returnCode " + std::to_string(snapshot.currentIdReturnCode);
    // The summary goes to standard error, as the failures do, which leaves standard output to the
    // directory file alone.
    std::fprintf(stderr, "dirclient-dump: %s mapping records, %s entries, %s; written to %s\n",
                 std::to_string(snapshot.mappingRecords.size()).c_str(),
                 std::to_string(snapshot.entryRecords.size()).c_str(), currentId.c_str(), output);
    return 0;
}
