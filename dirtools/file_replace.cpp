#include "file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dirtools {
namespace {

// Unique to this process, so that two writers of one file never share it.
std::string asideName(const std::string &path) {
#ifdef _WIN32
    const long long process = _getpid();
#else
    const long long process = getpid();
#endif
    return path + ".partial-" + std::to_string(process);
}

// std::rename replaces an existing file on POSIX systems but fails on
// Windows, where MoveFileEx does it.
bool moveOver(const std::string &from, const std::string &to, std::string *error) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    *error = to + ": cannot be replaced: Windows error " + std::to_string(GetLastError());
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *error = to + ": cannot be replaced: " + std::strerror(errno);
    return false;
#endif
}

}  // namespace

bool replaceFile(const std::string &path, const std::string &text, std::string *error) {
    const std::string aside = asideName(path);
    std::FILE *file = std::fopen(aside.c_str(), "wb");  // binary: the same bytes on every system
    if (!file) {
        *error = aside + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = aside + ": cannot be written: " + std::strerror(written ? errno : writeErrno);
        std::remove(aside.c_str());
        return false;
    }
    if (!moveOver(aside, path, error)) {
        std::remove(aside.c_str());
        return false;
    }
    return true;
}

}  // namespace dirtools
