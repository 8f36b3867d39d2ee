// DirectoryClient as the tools meet it: loaded at run time, never through
// the program's own imports, so that --help and --version work without it
// and a client that is missing or does not fit is a report, not a loader's
// error. On Linux libDirectoryClient.so as the tool's run path finds it
// (beside the tool, then ../lib, beside libdirbridge.so), then the system's
// search; on Windows DirectoryClient.dll beside the tool, then the DLL search
// path (client_dll.h).
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_LOADER_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_LOADER_H

#include <string>
#include <vector>

#include "client_operations.h"

namespace dirtools {

enum class ClientFit {
    NotFound,     // no such library where it is looked for
    DoesNotLoad,  // found, but the system does not load it (a library it needs is missing, a damaged file)
    DoesNotFit,   // of another word size or machine, an operation missing, another calling convention,
                  // or (Windows) names this build's dirbridge.dll does not import
    Fits,
};

struct LoadedClient {
    std::string name;  // libDirectoryClient.so, DirectoryClient.dll
    ClientFit fit = ClientFit::NotFound;
    // Every operation bound, and called as the library expects: the checks
    // and the dump may call it (on Windows also when only the names misfit).
    bool callable = false;
    ClientOperations operations{};
    // What was seen: the file, on Windows the exports and the calling
    // convention, and the verdict line (NOT FOUND, DOES NOT LOAD, DOES NOT
    // FIT, or "fits: ...") with what to do.
    std::vector<std::string> lines;
    std::string verdict;  // that verdict line alone
};

// Loads the client. `libraryImports`: on Windows the names the dirbridge.dll
// built beside the tool imports from it (dirclient-check), or null when only
// the calling convention matters (dirclient-dump); ignored on Linux.
LoadedClient loadClient(const std::vector<std::string> *libraryImports);

}  // namespace dirtools

#endif
