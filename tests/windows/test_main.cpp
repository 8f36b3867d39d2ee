// The main of the Windows test programs, in place of GoogleTest's: the tests
// run on a thread of their own, and the program ends once every other thread
// has ended. GoogleTest built for Windows watches each thread that keeps a
// trace with a thread that waits for its end; watching the main thread, that
// watcher would still be waiting when the process ends, and wine can crash
// while it ends a process with a waiting thread (the wine process dies of
// SIGSEGV, status 139, after every test passed). A watcher of a thread that
// has ended ends too.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// This process's threads other than the calling one, opened to be waited on.
std::vector<HANDLE> otherThreads() {
    std::vector<HANDLE> threads;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        if (const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID)) threads.push_back(thread);
    }
    CloseHandle(snapshot);
    return threads;
}

std::size_t closeAll(const std::vector<HANDLE> &threads) {
    for (const HANDLE thread : threads) CloseHandle(thread);
    return threads.size();
}

// Waits up to `limitMs` in all for the other threads to end; answers how many still run.
std::size_t awaitOtherThreads(DWORD limitMs) {
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (;;) {
        const std::vector<HANDLE> threads = otherThreads();
        if (threads.empty()) return 0;
        for (const HANDLE thread : threads) {
            const ULONGLONG now = GetTickCount64();
            WaitForSingleObject(thread, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        }
        closeAll(threads);
        if (GetTickCount64() >= deadline) return closeAll(otherThreads());
    }
}

}  // namespace

int main(int argc, char **argv) {
    int status = 1;
    std::thread tests([&] {
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    });
    tests.join();
    // A thread a test left running is the test's fault, and is said.
    const std::size_t running = awaitOtherThreads(30000);
    if (running != 0) {
        std::fprintf(stderr, "test program: %u other threads still run after the tests\n",
                     static_cast<unsigned>(running));
        return 1;
    }
    return status;
}
