// DirectoryClient.dll as dirclient-check meets it on Windows: the file it
// loaded and its machine type, the name each operation is exported under,
// the calling convention measured on GetCurrentId, and whether this build's
// dirbridge.dll fits it, with what to rebuild it with when it does not.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_DLL_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_DLL_H

#include <cstddef>
#include <string>
#include <vector>

#include "client_loader.h"
#include "client_operations.h"

namespace dirtools {

constexpr std::size_t kOperationCount = 8;

// An operation as a DLL may export it: its name, and the bytes of arguments
// that a __stdcall name's @N counts.
struct OperationName {
    const char *name;
    unsigned argumentBytes;
};

// In the order of ClientOperations.
extern const OperationName kOperationNames[kOperationCount];
constexpr std::size_t kGetCurrentIdIndex = 6;  // the one the calling convention is measured on

enum class NameForm { Missing, Plain, UnderscoreDecorated, Decorated };

// OpenMappingList, _OpenMappingList@16, OpenMappingList@16; empty for Missing.
std::string nameInForm(const OperationName &operation, NameForm form);

// The form that `name` has as a name of the operation; Missing when it is none.
NameForm formOfName(const OperationName &operation, const std::string &name);

enum class Convention { Stdcall, Cdecl };

const char *conventionName(Convention convention);

// What the tool saw of the DLL.
struct ClientDllFacts {
    std::string path;     // of the DLL loaded, or found on the search path when it did not load
    std::string machine;  // "x86 (32-bit)", "x86-64 (64-bit)", ..., or why it is not known
    bool is32BitX86 = false;
    bool loaded = false;
    std::string loadFailure;                   // when not loaded
    std::string exportNames[kOperationCount];  // empty where missing
    int poppedBytes = -1;                      // of GetCurrentId's 8 bytes of arguments; -1 when not called
};

// What this build's dirbridge.dll calls DirectoryClient.dll with.
struct BuiltLibrary {
    Convention convention;
    std::vector<std::string> importNames;  // as its import table names them, in any order
};

struct ClientDllReport {
    std::vector<std::string> lines;
    ClientFit fit = ClientFit::NotFound;
    bool fits = false;            // fit == ClientFit::Fits
    bool conventionFits = false;  // every operation found and called as the DLL expects
    std::string verdict;          // the line that says NOT FOUND, DOES NOT LOAD, DOES NOT FIT, or fits
};

// The lines that open dirclient-check's report, and the verdict.
ClientDllReport reportOn(const ClientDllFacts &dll, const BuiltLibrary &built);

// The machine type in a PE file's first bytes, as a report line gives it.
std::string machineOfImage(const unsigned char *bytes, std::size_t size, bool *is32BitX86);

#ifdef _WIN32
// Loads DirectoryClient.dll as the library's loader would find it, looks up
// each operation under each of its forms and calls GetCurrentId once to
// measure the calling convention. `bound` holds the operations found (null
// where missing). The DLL stays loaded.
ClientDllFacts loadClientDll(ClientOperations *bound);

// The convention the tool's table, and so this build, calls the operations with.
Convention conventionOfThisBuild();
#endif

}  // namespace dirtools

#endif
