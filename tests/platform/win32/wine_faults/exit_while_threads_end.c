/* Wine 8 (32-bit) now and then dies of SIGSEGV in its own signal handling
   when a process exits while threads of it are ending. Nothing of ours is in
   this program: threads that end at once, each watched by a thread that
   waits for it (as GoogleTest watches the threads that report results), and
   a process that exits while the watchers are still ending. Windows runs it
   with exit status 0 every time. */
#include <windows.h>

enum { kThreads = 48 };

static DWORD WINAPI endAtOnce(void* unused) {
    (void)unused;
    return 0;
}

static DWORD WINAPI watch(void* thread) {
    WaitForSingleObject((HANDLE)thread, INFINITE);
    CloseHandle((HANDLE)thread);
    return 0;
}

int main(void) {
    for (int i = 0; i < kThreads; ++i) {
        HANDLE thread = CreateThread(NULL, 0, endAtOnce, NULL, 0, NULL);
        if (thread) CloseHandle(CreateThread(NULL, 0, watch, thread, 0, NULL));
    }
    return 0;
}
