// Preloaded into dirclient-dump by the commands test, to make happen at a
// chosen moment what otherwise happens at any moment:
// - INTERPOSER_SWAP="A:B": after each close of the mapping list the file
//   that DIRECTORY_CLIENT_DATA names (a link) is made to point to the other
//   of A and B, as if the directory changed between the two lists;
// - INTERPOSER_SIGNAL_AT_FSYNC=N: the first fsync raises signal N, while
//   the dump's file written aside exists.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "directory_client.h"

namespace {

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void swapDirectory() {
    const char *swap = std::getenv("INTERPOSER_SWAP");
    const char *data = std::getenv("DIRECTORY_CLIENT_DATA");
    if (!swap || !data) return;
    const std::string versions = swap;
    const std::size_t colon = versions.find(':');
    static int swaps = 0;
    const std::string target = ++swaps % 2 ? versions.substr(colon + 1) : versions.substr(0, colon);
    const std::string link = std::string(data) + ".swap";
    if (symlink(target.c_str(), link.c_str()) != 0 || std::rename(link.c_str(), data) != 0) std::abort();
}

}  // namespace

extern "C" int CloseMappingList(ListHandle handle, StatusBlock *status) {
    static const auto real = next<int (*)(ListHandle, StatusBlock *)>("CloseMappingList");
    const int code = real(handle, status);
    swapDirectory();
    return code;
}

extern "C" int fsync(int descriptor) {
    static const auto real = next<int (*)(int)>("fsync");
    const char *signalNumber = std::getenv("INTERPOSER_SIGNAL_AT_FSYNC");
    if (signalNumber) std::raise(std::atoi(signalNumber));
    return real(descriptor);
}
