/*
 * Diverts descriptor 2 of the whole process into a temporary file and later puts it back, handing
 * over what was written meanwhile. The constructor leaves state_ null when it cannot set up the
 * diversion, and finish then answers an empty string. finish restores standard error before it
 * reads the file, then clears state_, so the destructor's own call does nothing after an explicit
 * one. Captures that overlap must end in reverse order, since each puts back the descriptor it
 * found. capturedLines works on plain text and cuts it down to a bounded list of printable lines.
 */
#include "client_output.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dirtools {

// Read back no more than this: a client that writes without end is cut.
constexpr std::size_t kMaxCapturedBytes = 64 * 1024;

#ifdef _WIN32

struct StandardErrorCapture::State {
    HANDLE file = INVALID_HANDLE_VALUE;  // the temporary file, deleted when its last handle closes
    int savedDescriptor = -1;            // a copy of descriptor 2 as it was
    // Put back only when descriptor 2 could not be copied; otherwise the handle is taken from the
    // restored descriptor.
    HANDLE savedHandle = nullptr;        // STD_ERROR_HANDLE as it was
};

StandardErrorCapture::StandardErrorCapture() {
    char folder[MAX_PATH], path[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "dct", 0, path) == 0) return;
    const HANDLE file =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // GetTempFileNameA has already created the file, and without an open handle nothing else
        // would delete it.
        DeleteFileA(path);
        return;
    }
    // The descriptor made below owns its handle and closes it with itself, so it gets a duplicate
    // and the first handle stays open for finish to read.
    HANDLE forDescriptor = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &forDescriptor, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        CloseHandle(file);
        return;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(forDescriptor), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        // No descriptor took the duplicate over, so it is closed by hand.
        CloseHandle(forDescriptor);
        CloseHandle(file);
        return;
    }
    // Text buffered before the capture goes to the old standard error, not into the file.
    std::fflush(stderr);
    state_.reset(new State);
    state_->file = file;
    state_->savedHandle = GetStdHandle(STD_ERROR_HANDLE);
    state_->savedDescriptor = _dup(2);
    _dup2(descriptor, 2);
    _close(descriptor);
    // A client with a C library of its own takes its standard error from the handle.
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
}

std::string StandardErrorCapture::finish() {
    if (!state_) return std::string();
    std::fflush(stderr);
    if (state_->savedDescriptor >= 0) {
        _dup2(state_->savedDescriptor, 2);
        _close(state_->savedDescriptor);
        // The restored descriptor may hold a different handle from the one saved, so the handle is
        // read back from it.
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    } else {
        _close(2);
        SetStdHandle(STD_ERROR_HANDLE, state_->savedHandle);
    }
    std::string text;
    // Duplicated handles share one file position, which the writes have left at the end.
    if (SetFilePointer(state_->file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
        char buffer[4096];
        DWORD read = 0;
        // The size is tested before a read, so short reads can carry the text up to 4095 bytes
        // past the limit.
        while (text.size() < kMaxCapturedBytes && ReadFile(state_->file, buffer, sizeof buffer, &read, nullptr) &&
               read > 0) {
            text.append(buffer, read);
        }
    }
    CloseHandle(state_->file);
    state_.reset();
    return text;
}

#else

struct StandardErrorCapture::State {
    std::FILE *file = nullptr;  // the temporary file, already unlinked
    int savedDescriptor = -1;   // a copy of descriptor 2 as it was
};

StandardErrorCapture::StandardErrorCapture() {
    std::FILE *file = std::tmpfile();
    if (!file) return;
    std::fflush(stderr);
    // Gives -1 when descriptor 2 is not open; the capture goes on, and finish closes the
    // descriptor instead of restoring it.
    const int saved = dup(STDERR_FILENO);
    if (dup2(fileno(file), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        std::fclose(file);
        return;
    }
    state_.reset(new State);
    state_->file = file;
    state_->savedDescriptor = saved;
}

std::string StandardErrorCapture::finish() {
    if (!state_) return std::string();
    // Must come before the descriptor is restored, or text still buffered would miss the file.
    std::fflush(stderr);
    if (state_->savedDescriptor >= 0) {
        dup2(state_->savedDescriptor, STDERR_FILENO);
        close(state_->savedDescriptor);
    } else {
        close(STDERR_FILENO);  // standard error was closed: so it stays
    }
    std::string text;
    // The descriptor made by dup2 shares its offset with the file, so the writes have moved it.
    std::rewind(state_->file);
    char buffer[4096];
    std::size_t read = 0;
    while (text.size() < kMaxCapturedBytes && (read = std::fread(buffer, 1, sizeof buffer, state_->file)) > 0) {
        text.append(buffer, read);
    }
    std::fclose(state_->file);
    state_.reset();
    return text;
}

#endif

// Restores standard error when finish was never called; the captured text is then dropped.
StandardErrorCapture::~StandardErrorCapture() { finish(); }

// Blank lines are neither kept nor counted. With maxLines 2, the lines a, b, c and d give a, b and
// "(and 2 more lines)", so the result can hold one entry more than maxLines.
std::vector<std::string> capturedLines(const std::string &text, std::size_t maxLines, std::size_t maxBytes) {
    std::vector<std::string> lines;
    std::size_t more = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then lands past it and
        // the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (lines.size() == maxLines) {
            ++more;
            continue;
        }
        // The mark comes on top of maxBytes: with 5, "abcdefgh" becomes "abcde ...".
        if (line.size() > maxBytes) line = line.substr(0, maxBytes) + " ...";
        for (char &byte : line) {
            // Unsigned, so that bytes from 0x80 up do not compare as negative and turn into
            // question marks.
            const unsigned char code = static_cast<unsigned char>(byte);
            if (code < 0x20 || code == 0x7F) byte = code == '\t' ? ' ' : '?';
        }
        lines.push_back(line);
    }
    if (more > 0) lines.push_back("(and " + std::to_string(more) + " more lines)");
    return lines;
}

}  // namespace dirtools
