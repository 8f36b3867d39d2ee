/*
 * Flushes right after writing, so a fault that buffering would hide until exit still reaches the
 * caller.
 */
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dirtools {

bool writeStandardOutput(const char *tool, const std::string &text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    // Saved before the calls below can change errno; 0 selects the generic text.
    const int fault = errno;
    std::clearerr(stdout);
    std::fprintf(stderr, "%s: standard output cannot be written: %s\n", tool,
                 fault ? std::strerror(fault) : "the write failed");
    return false;
}

}  // namespace dirtools
