// A Windows test program ends on one thread. Wine can crash while it ends a
// process that has another thread still waiting (the wine process itself
// dies of SIGSEGV, status 139, after the tests passed); GoogleTest built for
// Windows starts such a thread, one that waits for the end of each thread
// that first keeps a trace. This program keeps a trace, and when the process
// ends (after main, as exit runs its handlers) prints how many threads it
// has then, for the test that runs it (CMakeLists.txt beside this file).
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

int threadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int threads = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
    }
    CloseHandle(snapshot);
    return threads;
}

void printThreadsAtExit() {
    std::printf("threads at exit: %d\n", threadsOfThisProcess());
    std::fflush(stdout);
}

const int kAtExit = std::atexit(printThreadsAtExit);

TEST(TestProcess, KeepsATraceAsTheTableDrivenTestsDo) {
    ASSERT_EQ(kAtExit, 0);
    SCOPED_TRACE("a trace");
    EXPECT_GE(threadsOfThisProcess(), 1);
}

}  // namespace
