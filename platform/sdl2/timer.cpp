/*
 * SDL's high-resolution counter and its ticks per second, cast to signed 64-bit.
 */
#include <SDL.h>

#include "platform/platform.h"

namespace platform {

int64_t performanceCounter() { return int64_t(SDL_GetPerformanceCounter()); }
int64_t performanceFrequency() { return int64_t(SDL_GetPerformanceFrequency()); }

}  // namespace platform
