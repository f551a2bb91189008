// Threads straight from the kernel: std::thread would bring winpthread and
// the C++ library's exception machinery into the intro.
#include <windows.h>

#include "base/thread.h"

namespace platform {

struct ThreadEntry {
    // Windows starts a thread with only 4-byte stack alignment; the SSE code
    // it runs keeps 16-byte-aligned locals.
    [[gnu::force_align_arg_pointer]] static DWORD WINAPI run(void* parameter) {
        const Thread& thread = *static_cast<const Thread*>(parameter);
        thread.run_(thread.context_);
        return 0;
    }
};

bool Thread::start(void (*run)(void*), void* context) {
    join();
    run_ = run;
    context_ = context;
    HANDLE handle = CreateThread(nullptr, 0, ThreadEntry::run, this, 0, nullptr);
    if (handle == nullptr) return false;
    handle_ = uintptr_t(handle);
    running_ = true;
    return true;
}

void Thread::join() {
    if (!running_) return;
    const auto handle = HANDLE(handle_);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    running_ = false;
}

void Thread::detach() {
    if (!running_) return;
    CloseHandle(HANDLE(handle_));
    running_ = false;
}

int32_t processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? int32_t(info.dwNumberOfProcessors) : 1;
}

void sleepMilliseconds(int32_t milliseconds) { Sleep(DWORD(milliseconds)); }

}  // namespace platform
