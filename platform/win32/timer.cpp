/*
 * Raw Win32 performance-counter ticks; a difference of two readings divided by
 * performanceFrequency gives seconds.
 */
#include <windows.h>

#include "platform/platform.h"

namespace platform {

int64_t performanceCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t performanceFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace platform
