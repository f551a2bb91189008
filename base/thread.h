#pragma once

#include <cstdint>

namespace platform {

// A thread of the system's own, started and joined by hand. The player's
// output thread and the texture bands run on it: on Windows that is one
// CreateThread, without a threads library linked into the intro.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Owners join before they end. A thread still running then is let go
    // to run on until the process ends: waiting here could hang the exit.
    ~Thread() { detach(); }

    // Runs run(context) on a new thread, after joining one started before.
    // False when none could be started (the caller then does the work
    // itself or goes without).
    bool start(void (*run)(void*), void* context);
    // Waits until run returns; does nothing when no thread runs.
    void join();
    bool joinable() const { return running_; }

private:
    void detach();

    uintptr_t handle_ = 0;  // the system's thread id or handle
    bool running_ = false;
    void (*run_)(void*) = nullptr;
    void* context_ = nullptr;

    friend struct ThreadEntry;
};

// Threads that can run at once, at least 1.
int32_t processorCount();

// Gives up the processor for at least `milliseconds`.
void sleepMilliseconds(int32_t milliseconds);

}  // namespace platform
