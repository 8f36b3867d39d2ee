// dirclient-dump [--output FILE]: writes what the DirectoryClient beside it
// delivers (both lists, every field byte for byte, and the current
// identifier) as a directory file that the stand-in client serves.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "directory_dump.h"
#include "directory_text.h"
#include "file_replace.h"
#include "standard_output.h"

namespace {

const char kUsage[] =
    "usage: dirclient-dump [--output FILE] | --version\n"
    "Writes DirectoryClient's lists and current identifier as a directory file,\n"
    "to FILE (replaced whole, or left as it was) or to standard output.\n";

bool writeStandardOutput(const std::string &text) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as in a file: no CR before LF
#endif
    return dirtools::writeStandardOutput("dirclient-dump", text);
}

}  // namespace

int main(int argc, char **argv) {
    const char *output = nullptr;
    dirtools::RecordForm form = dirtools::RecordForm::Fields;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--output") == 0 && index + 1 < argc && !output) {
            output = argv[++index];
        } else if (std::strcmp(argv[index], "--raw") == 0) {
            form = dirtools::RecordForm::Bytes;  // every record as its exact bytes
        } else if (std::strcmp(argv[index], "--version") == 0) {
            return writeStandardOutput(std::string("dirclient-dump (dirbridge) ") + DIRBRIDGE_VERSION + "\n") ? 0 : 1;
        } else if (std::strcmp(argv[index], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    dirtools::DirectorySnapshot snapshot;
    std::string failure;
    if (!dirtools::readDirectory(dirtools::linkedClientOperations(), &snapshot, &failure)) {
        std::fprintf(stderr, "dirclient-dump: %s; nothing written\n", failure.c_str());
        return 1;
    }
    const std::string text = dirtools::directoryFileText(snapshot, form);
    if (!output) return writeStandardOutput(text) ? 0 : 1;
    std::string error;
    if (!dirtools::replaceFile(output, text, &error)) {
        std::fprintf(stderr, "dirclient-dump: %s\n", error.c_str());
        return 1;
    }
    const std::string currentId = snapshot.currentIdReturnCode == 0
                                      ? "the current identifier"
                                      : "GetCurrentId returnCode " + std::to_string(snapshot.currentIdReturnCode);
    std::fprintf(stderr, "dirclient-dump: %s mapping records, %s entries, %s; written to %s\n",
                 std::to_string(snapshot.mappingRecords.size()).c_str(),
                 std::to_string(snapshot.entryRecords.size()).c_str(), currentId.c_str(), output);
    return 0;
}
