// DirectoryClient.dll loaded by dirclient-check itself, never through an
// import table, so that the tool starts and reports whatever DLL is there.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "client_dll.h"

#if !defined(__i386__)
#error "the calling convention probe is i686 code: the Windows build is 32-bit"
#endif

// Calls function(buffer, status) and answers the bytes of arguments the
// callee popped: 8 for __stdcall, 0 for __cdecl. The stack pointer is put
// back as it was either way, so a callee of either convention returns here
// safely. The call is made with the stack 16-byte aligned.
extern "C" int probeArgumentBytesPopped(FARPROC function, char *buffer, StatusBlock *status) __asm__(
    "dirtools_probe_argument_bytes_popped");

__asm__(
    ".text\n"
    ".globl dirtools_probe_argument_bytes_popped\n"
    "dirtools_probe_argument_bytes_popped:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl %esp, %esi\n"  // the stack pointer to come back to; both conventions keep esi and edi
    "    andl $-16, %esp\n"
    "    subl $8, %esp\n"
    "    pushl 16(%ebp)\n"  // status
    "    pushl 12(%ebp)\n"  // buffer
    "    movl %esp, %edi\n"  // the stack pointer at the call
    "    call *8(%ebp)\n"
    "    movl %esp, %eax\n"
    "    subl %edi, %eax\n"  // what the callee popped
    "    movl %esi, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebp\n"
    "    ret\n");

namespace dirtools {
namespace {

const char kClientDll[] = "DirectoryClient.dll";

std::string errorText(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    const std::size_t insert = message.find("%1");  // the file the message is about
    if (insert != std::string::npos) message.replace(insert, 2, kClientDll);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "error " + std::to_string(error) + (message.empty() ? "" : " (" + message + ")");
}

// Enough of the file for the PE header of any DLL a linker writes.
constexpr std::size_t kHeaderBytes = 4096;

std::string machineOfFile(const std::string &path, bool *is32BitX86) {
    *is32BitX86 = false;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return "machine type not known: the file does not open";
    unsigned char bytes[kHeaderBytes];
    const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    return machineOfImage(bytes, size, is32BitX86);
}

template <typename Function>
void bind(Function *slot, FARPROC address) {
    // Through void (*)(void), the one function type every other converts from.
    *slot = reinterpret_cast<Function>(reinterpret_cast<void (*)(void)>(address));
}

}  // namespace

ClientDllFacts loadClientDll(ClientOperations *bound) {
    ClientDllFacts facts;
    *bound = ClientOperations{};
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);  // a report line, never a dialog box
    const HMODULE module = LoadLibraryA(kClientDll);
    char path[MAX_PATH] = {};
    if (!module) {
        facts.loadFailure = "LoadLibrary " + errorText(GetLastError());
        // The file the loader most likely refused, for its machine type.
        const DWORD length = SearchPathA(nullptr, kClientDll, nullptr, sizeof path, path, nullptr);
        if (length > 0 && length < sizeof path) facts.path = path;
    } else {
        facts.loaded = true;
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        facts.path = length > 0 && length < sizeof path ? path : kClientDll;
    }
    if (!facts.path.empty()) facts.machine = machineOfFile(facts.path, &facts.is32BitX86);
    if (!module) return facts;

    FARPROC found[kOperationCount] = {};
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        for (NameForm form : {NameForm::Plain, NameForm::UnderscoreDecorated, NameForm::Decorated}) {
            const std::string name = nameInForm(kOperationNames[index], form);
            found[index] = GetProcAddress(module, name.c_str());
            if (found[index]) {
                facts.exportNames[index] = name;
                break;
            }
        }
    }
    if (found[kGetCurrentIdIndex]) {
        char buffer[kCurrentIdBufferSize] = {};
        StatusBlock status{};
        facts.poppedBytes = probeArgumentBytesPopped(found[kGetCurrentIdIndex], buffer, &status);
    }
    bind(&bound->openMappingList, found[0]);
    bind(&bound->nextMapping, found[1]);
    bind(&bound->closeMappingList, found[2]);
    bind(&bound->openEntryList, found[3]);
    bind(&bound->nextEntry, found[4]);
    bind(&bound->closeEntryList, found[5]);
    bind(&bound->getCurrentId, found[kGetCurrentIdIndex]);
    bind(&bound->initializeClient, found[7]);
    return facts;
}

Convention conventionOfThisBuild() {
    using GetCurrentIdPointer = decltype(ClientOperations::getCurrentId);
    constexpr bool stdcall = std::is_same<GetCurrentIdPointer, int(__stdcall *)(char *, StatusBlock *)>::value;
    static_assert(stdcall || std::is_same<GetCurrentIdPointer, int(__cdecl *)(char *, StatusBlock *)>::value,
                  "DIRECTORY_CLIENT_CALL is __stdcall or __cdecl");
    return stdcall ? Convention::Stdcall : Convention::Cdecl;
}

}  // namespace dirtools

namespace dirtools {

LoadedClient loadClient(const std::vector<std::string> *libraryImports) {
    LoadedClient client;
    client.name = "DirectoryClient.dll";
    ClientOperations bound;
    const ClientDllFacts dll = loadClientDll(&bound);
    BuiltLibrary built{conventionOfThisBuild(), {}};
    if (libraryImports) {
        built.importNames = *libraryImports;
    } else {  // the names do not matter to a tool that looks the operations up itself
        built.importNames.assign(std::begin(dll.exportNames), std::end(dll.exportNames));
    }
    ClientDllReport report = reportOn(dll, built);
    client.fit = report.fit;
    client.callable = report.conventionFits;
    if (client.callable) client.operations = bound;
    client.lines = std::move(report.lines);
    client.verdict = std::move(report.verdict);
    return client;
}

}  // namespace dirtools
