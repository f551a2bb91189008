// POSIX threads: Linux, and the browser build with threads (without them
// pthread_create fails and the callers go on alone).
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "base/thread.h"

namespace platform {

struct ThreadEntry {
    static void* run(void* parameter) {
        const Thread& thread = *static_cast<const Thread*>(parameter);
        thread.run_(thread.context_);
        return nullptr;
    }
};

bool Thread::start(void (*run)(void*), void* context) {
    join();
    run_ = run;
    context_ = context;
    static_assert(sizeof(pthread_t) <= sizeof handle_);
    pthread_t id;
    if (pthread_create(&id, nullptr, ThreadEntry::run, this) != 0) return false;
    handle_ = uintptr_t(id);
    running_ = true;
    return true;
}

void Thread::join() {
    if (!running_) return;
    pthread_join(pthread_t(handle_), nullptr);
    running_ = false;
}

void Thread::detach() {
    if (!running_) return;
    pthread_detach(pthread_t(handle_));
    running_ = false;
}

int32_t processorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 1;
}

void sleepMilliseconds(int32_t milliseconds) {
    timespec left{milliseconds / 1000, long(milliseconds % 1000) * 1000000};
    // The error comes back as the result, not in errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
}

}  // namespace platform
