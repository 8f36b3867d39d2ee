// libDirectoryClient.so loaded by the tools themselves (dlopen), where the
// tool's run path points ($ORIGIN, then $ORIGIN/../lib, beside
// libdirbridge.so), then on the system's search path. The two folders are
// tried by full path: a dlopen that AddressSanitizer intercepts no longer
// sees the program's run path.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "client_dll.h"  // kOperationNames
#include "client_loader.h"

#ifndef DIRTOOLS_CLIENT_LIBRARY_NAME
#define DIRTOOLS_CLIENT_LIBRARY_NAME "libDirectoryClient.so"
#endif

namespace dirtools {
namespace {

template <typename Function>
void bind(Function *slot, void *address) {
    // Through void (*)(void), the one function type every other converts from.
    *slot = reinterpret_cast<Function>(reinterpret_cast<void (*)(void)>(address));
}

std::string loadedPath(void *handle, const char *name) {
    struct link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return name;
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? resolved : map->l_name;
}

// The program's own folder.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

bool isFile(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Global, as the library's own import makes it: a library preloaded before
// it (LD_PRELOAD) interposes its operations for the tools too.
void *openLibrary(const std::string &file, std::string *error) {
    dlerror();
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char *why = dlerror();
        *error = why ? why : "dlopen failed";
    }
    return handle;
}

// As the run path has it: beside the program, then in ../lib; a file there
// that does not load is passed over, as the system's own search does, and
// is the reason given when none loads. Then the system's search.
void *findLibrary(const std::string &name, std::string *error) {
    const std::string folder = programFolder();
    std::string firstRefusal;
    if (!folder.empty()) {
        for (const std::string &candidate : {folder + "/" + name, folder + "/../lib/" + name}) {
            if (!isFile(candidate)) continue;
            std::string why;
            if (void *handle = openLibrary(candidate, &why)) return handle;
            if (firstRefusal.empty()) firstRefusal = why;
        }
    }
    void *handle = openLibrary(name, error);
    if (!handle && !firstRefusal.empty() && error->rfind(name + ": cannot open shared object file", 0) == 0) {
        *error = firstRefusal;
    }
    return handle;
}

}  // namespace

LoadedClient loadClient(const std::vector<std::string> *) {
    LoadedClient client;
    client.name = DIRTOOLS_CLIENT_LIBRARY_NAME;
    const std::string &name = client.name;
    std::string why;
    void *handle = findLibrary(name, &why);
    if (!handle) {
        if (why.rfind(name + ": cannot open shared object file", 0) == 0) {
            client.fit = ClientFit::NotFound;
            client.verdict = "NOT FOUND: " + name +
                             " is neither beside this program, nor in ../lib, nor on the library search path: put "
                             "it in lib/, beside libdirbridge.so";
        } else if (why.find("wrong ELF class") != std::string::npos ||
                   why.find("ELF file data encoding") != std::string::npos) {
            const std::string bits = std::to_string(sizeof(void *) * 8);
            const std::string other = why.find("ELFCLASS32") != std::string::npos   ? "32"
                                      : why.find("ELFCLASS64") != std::string::npos ? "64"
                                                                                    : "";
            client.fit = ClientFit::DoesNotFit;
            client.verdict = "DOES NOT FIT: no build of libdirbridge.so for this machine can use it: " +
                             (other.empty() ? why
                                            : "it is a " + other + "-bit library, and libdirbridge.so and this program "
                                                  "are " + bits + "-bit (" + why + ")");
        } else {
            client.fit = ClientFit::DoesNotLoad;
            client.verdict = "DOES NOT LOAD: " + why;
        }
        client.lines.push_back(client.verdict);
        return client;
    }
    client.lines.push_back(name + ": " + loadedPath(handle, name.c_str()));
    void *found[kOperationCount] = {};
    std::string missing;
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        const char *operation = kOperationNames[index].name;
        if (!dlsym(handle, operation)) {
            missing += (missing.empty() ? "" : ", ") + std::string(operation);
            continue;
        }
        found[index] = dlsym(RTLD_DEFAULT, operation);  // the one the library would bind
        if (!found[index]) found[index] = dlsym(handle, operation);
    }
    if (!missing.empty()) {
        client.fit = ClientFit::DoesNotFit;
        client.verdict = "DOES NOT FIT: no build of libdirbridge.so can use it: it exports no " + missing;
        client.lines.push_back(client.verdict);
        return client;
    }
    ClientOperations &bound = client.operations;
    bind(&bound.openMappingList, found[0]);
    bind(&bound.nextMapping, found[1]);
    bind(&bound.closeMappingList, found[2]);
    bind(&bound.openEntryList, found[3]);
    bind(&bound.nextEntry, found[4]);
    bind(&bound.closeEntryList, found[5]);
    bind(&bound.getCurrentId, found[kGetCurrentIdIndex]);
    bind(&bound.initializeClient, found[7]);
    client.fit = ClientFit::Fits;
    client.callable = true;
    client.verdict = "fits: it exports the " + std::to_string(kOperationCount) + " operations libdirbridge.so calls";
    client.lines.push_back(client.verdict);
    return client;
}

}  // namespace dirtools
