// The Windows test programs' main, in place of GoogleTest's. GoogleTest
// watches each thread that reports results with a thread of its own, which
// waits for that thread to end. Wine sometimes crashes (in its own signal
// handling) when a process exits while such a watcher still waits, after
// every test has passed. So the tests run on a thread of their own, and main
// returns once that thread and its watcher have ended.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace {

struct Run {
    int argc;
    char** argv;
    int status = 1;
};

DWORD WINAPI runTests(void* parameter) {
    Run& run = *static_cast<Run*>(parameter);
    testing::InitGoogleTest(&run.argc, run.argv);
    run.status = RUN_ALL_TESTS();
    return 0;
}

// Threads of this process other than the calling one.
int otherThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    Run run{argc, argv};
    const HANDLE tests = CreateThread(nullptr, 0, runTests, &run, 0, nullptr);
    if (tests == nullptr) return 1;
    WaitForSingleObject(tests, INFINITE);
    CloseHandle(tests);
    // The watcher ends as soon as it has seen the tests' thread end; a
    // thread a test left behind would keep this waiting, so not for ever.
    for (int tries = 0; tries < 500 && otherThreads() > 0; ++tries) Sleep(10);
    return run.status;
}
