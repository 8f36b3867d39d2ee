#ifdef _WIN32
#define _CRT_RAND_S  // rand_s, from the system's random source: before any header
#endif
#include "file_replace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dirtools {
namespace {

// The file written aside, by name, for the signal handler: set only while the
// file exists under that name.
char asidePath[4096];
volatile std::sig_atomic_t asideExists = 0;

// What each signal did before the file was written aside, for the handler
// to hand the signal back to.
#ifdef _WIN32
using Disposition = void (*)(int);
#else
using Disposition = struct sigaction;
#endif
Disposition previousDisposition[NSIG];
bool caught[NSIG];

// Whether the signal, as the system handles it by default, ends the process:
// every one but those that are ignored, stop or continue it by default, and
// those that cannot be caught.
bool endsTheProcessByDefault(int signalNumber) {
#ifdef _WIN32
    return signalNumber == SIGINT || signalNumber == SIGTERM || signalNumber == SIGBREAK || signalNumber == SIGABRT;
#else
    switch (signalNumber) {
        case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH:
        case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
        case SIGKILL:
            return false;
        default:
            return true;
    }
#endif
}

void restoreDisposition(int signalNumber) {
#ifdef _WIN32
    std::signal(signalNumber, previousDisposition[signalNumber]);
#else
    sigaction(signalNumber, &previousDisposition[signalNumber], nullptr);
#endif
}

// Removes the file written aside, then lets the signal end the process as it
// would have, once the handler returns.
extern "C" void removeAsideAndStop(int signalNumber) {
    if (asideExists) {
#ifdef _WIN32
        DeleteFileA(asidePath);
#else
        unlink(asidePath);
#endif
    }
    restoreDisposition(signalNumber);
    std::raise(signalNumber);
}

// Catches the signal where it does what it does by default; false where the
// process ignores it or has a handler of its own, whose business it stays.
bool catchSignal(int signalNumber) {
#ifdef _WIN32
    const Disposition previous = std::signal(signalNumber, removeAsideAndStop);
    if (previous == SIG_ERR) return false;
    previousDisposition[signalNumber] = previous;
    if (previous == SIG_DFL) return true;
    std::signal(signalNumber, previous);
    return false;
#else
    Disposition &previous = previousDisposition[signalNumber];
    if (sigaction(signalNumber, nullptr, &previous) != 0) return false;  // one the C library keeps
    if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL) return false;
    struct sigaction action = {};
    action.sa_handler = removeAsideAndStop;
    sigfillset(&action.sa_mask);  // one handler at a time
    return sigaction(signalNumber, &action, nullptr) == 0;
#endif
}

// While it lives, every signal that would end the process removes the file
// written aside first. One that the process ignores, or handles itself, is
// left as it is.
class AsideRemovedOnSignal {
public:
    AsideRemovedOnSignal() {
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            caught[signalNumber] = endsTheProcessByDefault(signalNumber) && catchSignal(signalNumber);
        }
    }
    ~AsideRemovedOnSignal() {
        asideExists = 0;
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            if (caught[signalNumber]) restoreDisposition(signalNumber);
            caught[signalNumber] = false;
        }
    }
    AsideRemovedOnSignal(const AsideRemovedOnSignal &) = delete;
    AsideRemovedOnSignal &operator=(const AsideRemovedOnSignal &) = delete;
};

// Signals held back while the file is created and its name is set, and while
// it takes the output's place and its name is cleared, so that none finds the
// one without the other.
class SignalsHeld {
public:
#ifdef _WIN32
    SignalsHeld() {}
#else
    SignalsHeld() {
        sigset_t held;
        sigfillset(&held);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
#endif
};

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The folder of `path`, ready for a name to follow.
std::string folderPrefix(const std::string &path) {
    std::size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;
#ifdef _WIN32
    if (end == 0 && path.size() >= 2 && path[1] == ':') return path.substr(0, 2);  // "C:name"
#endif
    return path.substr(0, end);
}

// A short random name, so that no one can plant anything where the file
// will be written: 12 letters and digits.
bool randomName(std::string *name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12];
#ifdef _WIN32
    for (unsigned char &byte : bytes) {
        unsigned int value;
        if (rand_s(&value) != 0) return false;
        byte = static_cast<unsigned char>(value);
    }
#else
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
#endif
    *name = ".tmp-";
    for (unsigned char byte : bytes) name->push_back(kLetters[byte % 36]);
    return true;
}

// Whether the create just made failed because the name is taken.
bool nameTaken() {
#ifdef _WIN32
    return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
#else
    return errno == EEXIST;
#endif
}

// A failure of the file written aside: told of the output, with that file as
// the detail.
std::string asideFault(const std::string &target, const std::string &aside, const std::string &fault) {
    return target + ": cannot be written: " + fault + " (temporary file " + aside + ")";
}

std::string systemFault() {
#ifdef _WIN32
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) return std::strerror(ENOENT);
    if (error == ERROR_ACCESS_DENIED) return std::strerror(EACCES);
    return "Windows error " + std::to_string(error);
#else
    return std::strerror(errno);
#endif
}

#ifndef _WIN32

// A link in the file's place is followed, so that its target is what is
// replaced and the link stays.
bool followLinks(const std::string &path, std::string *target, std::string *error) {
    *target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(target->c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = readlink(target->c_str(), &link[0], link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            *error = *target + ": cannot be read as a link: " + std::strerror(length < 0 ? errno : EOVERFLOW);
            return false;
        }
        link.resize(static_cast<std::size_t>(length));
        *target = link[0] == '/' ? link : folderPrefix(*target) + link;
    }
    *error = path + ": cannot be replaced: " + std::strerror(ELOOP);
    return false;
}

// The file written aside: created anew, never through a link, with the mode
// (and where permitted the owner) of the file it replaces.
class AsideFile {
public:
    bool create(const std::string &name, const struct stat *replaced) {
        SignalsHeld held;
        descriptor_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           replaced ? 0600 : 0666);
        if (descriptor_ < 0) return false;
        std::snprintf(asidePath, sizeof asidePath, "%s", name.c_str());
        asideExists = 1;
        if (replaced) {
            // The owner first: a change of owner clears the set-id bits.
            if (fchown(descriptor_, replaced->st_uid, replaced->st_gid) != 0) {
                (void)!fchown(descriptor_, static_cast<uid_t>(-1), replaced->st_gid);
            }
            if (fchmod(descriptor_, replaced->st_mode & 07777) != 0) return false;
        }
        return true;
    }

    bool write(const std::string &text) {
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t count = ::write(descriptor_, text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return false;
            written += static_cast<std::size_t>(count);
        }
        return fsync(descriptor_) == 0;
    }

    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

    ~AsideFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

private:
    int descriptor_ = -1;
};

bool moveOver(const std::string &from, const std::string &to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// The rename itself is made durable by a sync of the folder; a file system
// that cannot sync a folder has it durable already or never.
void syncFolder(const std::string &folder) {
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

#else

bool followLinks(const std::string &path, std::string *target, std::string *) {
    *target = path;
    return true;
}

class AsideFile {
public:
    bool create(const std::string &name, const void *) {
        // CREATE_NEW: never an existing file, nor a link in its place.
        handle_ = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        std::snprintf(asidePath, sizeof asidePath, "%s", name.c_str());
        asideExists = 1;
        return true;
    }

    bool write(const std::string &text) {
        for (std::size_t written = 0; written < text.size();) {
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
            DWORD count = 0;
            if (!WriteFile(handle_, text.data() + written, wanted, &count, nullptr) || count == 0) return false;
            written += count;
        }
        return FlushFileBuffers(handle_) != 0;
    }

    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

    ~AsideFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// std::rename fails on Windows where the file exists; MoveFileEx replaces it.
bool moveOver(const std::string &from, const std::string &to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void syncFolder(const std::string &) {}  // MOVEFILE_WRITE_THROUGH

#endif

}  // namespace

bool replaceFile(const std::string &path, const std::string &text, std::string *error) {
    std::string target;
    if (!followLinks(path, &target, error)) return false;
    const std::string folder = folderPrefix(target);
#ifdef _WIN32
    const void *replaced = nullptr;
#else
    struct stat status;
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        // A device, a FIFO or a folder in the file's place is never replaced by a file.
        *error = target + ": cannot be replaced: not a regular file";
        return false;
    }
    const struct stat *replaced = exists ? &status : nullptr;
#endif
    AsideRemovedOnSignal removedOnSignal;
    AsideFile file;
    std::string aside;
    bool created = false;
    for (int attempt = 0; attempt < 100 && !created; ++attempt) {
        std::string name;
        if (!randomName(&name)) {
            *error = target + ": cannot be replaced: no random name for the file beside it";
            return false;
        }
        aside = folder + name;
        created = file.create(aside, replaced);
        if (!created && !nameTaken()) break;
    }
    if (!created) {
        *error = asideFault(target, aside, systemFault());
        if (asideExists) std::remove(aside.c_str());
        return false;
    }
    const bool written = file.write(text);
    const std::string writeFault = systemFault();
    const bool closed = file.close();
    if (!written || !closed) {
        *error = asideFault(target, aside, written ? systemFault() : writeFault);
        std::remove(aside.c_str());
        return false;
    }
    {
        SignalsHeld held;
        if (!moveOver(aside, target)) {
            *error = target + ": cannot be replaced: " + systemFault() + " (temporary file " + aside + ")";
            std::remove(aside.c_str());
            asideExists = 0;
            return false;
        }
        asideExists = 0;
    }
    syncFolder(folder);
    return true;
}

}  // namespace dirtools
