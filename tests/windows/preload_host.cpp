// preload_host WORK_FOLDER DIRBRIDGE_DLL CLIENT_DLL: the Windows half of the
// Java loader's proof (org.dirbridge.DirectoryBridgeLibrary), as a small host
// of its own: dirbridge.dll in one folder, DirectoryClient.dll in another,
// this program in a third, the current folder a fourth, and none of them on
// PATH.
//   1. LoadLibrary of dirbridge.dll by its full path fails with error 126:
//      Windows looks for a DLL's imports on the DLL search path, not in the
//      importing DLL's folder.
//   2. DirectoryClient.dll loaded first by its full path, as the loader does,
//      lets dirbridge.dll load: its import binds to that module, whose path
//      is the one loaded, and its native methods are there.
// Prints one line a step; exit status 0 only when both hold.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string folderOf(const std::string &work, const char *name) {
    const std::string folder = work + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool copyInto(const std::string &file, const std::string &folder, const char *name, std::string *copy) {
    *copy = folder + "\\" + name;
    if (CopyFileA(file.c_str(), copy->c_str(), FALSE)) return true;
    std::printf("cannot copy %s to %s: error %lu\n", file.c_str(), copy->c_str(), GetLastError());
    return false;
}

std::string moduleFile(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return length > 0 && length < sizeof path ? path : "?";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: preload_host WORK_FOLDER DIRBRIDGE_DLL CLIENT_DLL\n", stderr);
        return 2;
    }
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(argv[1], sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return 1;
    const std::string work = full;  // as Windows names the modules loaded from it
    CreateDirectoryA(work.c_str(), nullptr);
    std::string bridge, client;
    if (!copyInto(argv[2], folderOf(work, "bridge"), "dirbridge.dll", &bridge) ||
        !copyInto(argv[3], folderOf(work, "client"), "DirectoryClient.dll", &client)) {
        return 1;
    }
    // Nothing of the two folders on the search path: PATH the system's alone,
    // the current folder a third one.
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, sizeof system);
    SetEnvironmentVariableA("PATH", system);
    SetCurrentDirectoryA(folderOf(work, "elsewhere").c_str());
    std::printf("PATH=%s\n", system);

    bool holds = true;
    HMODULE library = LoadLibraryA(bridge.c_str());
    const DWORD error = GetLastError();
    if (library || error != ERROR_MOD_NOT_FOUND) {
        std::printf("FAILS  without the pre-load, LoadLibrary(%s) %s\n", bridge.c_str(),
                    library ? "loaded it" : ("failed with error " + std::to_string(error) + ", not 126").c_str());
        holds = false;
        if (library) FreeLibrary(library);
    } else {
        std::printf("holds  without the pre-load, LoadLibrary(%s) fails with error 126\n", bridge.c_str());
    }

    const HMODULE preloaded = LoadLibraryA(client.c_str());
    if (!preloaded) {
        std::printf("FAILS  LoadLibrary(%s) failed with error %lu\n", client.c_str(), GetLastError());
        return 1;
    }
    library = LoadLibraryA(bridge.c_str());
    if (!library) {
        std::printf("FAILS  with %s pre-loaded, LoadLibrary(%s) failed with error %lu\n", client.c_str(),
                    bridge.c_str(), GetLastError());
        return 1;
    }
    const HMODULE bound = GetModuleHandleA("DirectoryClient.dll");
    const bool sameModule = bound == preloaded && lstrcmpiA(moduleFile(bound).c_str(), client.c_str()) == 0;
    const bool exports = GetProcAddress(library, "Java_org_dirbridge_DirectoryBridge_findFirstCode") != nullptr;
    std::printf("%s  with %s pre-loaded, LoadLibrary(%s) loads it, its client %s, its findFirstCode %s\n",
                sameModule && exports ? "holds" : "FAILS", client.c_str(), bridge.c_str(),
                sameModule ? "the module pre-loaded" : ("is " + moduleFile(bound)).c_str(),
                exports ? "exported" : "missing");
    holds = holds && sameModule && exports;
    std::printf("%s\n", holds ? "the pre-load by full path is what lets dirbridge.dll load"
                              : "the pre-load does not behave as the loader relies on");
    return holds ? 0 : 1;
}
