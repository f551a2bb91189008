// The page's clock, in nanoseconds.
#include <emscripten.h>

#include <cmath>

#include "platform/platform.h"
#include "platform/web/page.h"

namespace platform {
namespace {

constexpr int64_t kCountsPerSecond = 1000000000;

}  // namespace

int64_t performanceCounter() {
    if (!page::showsStill()) return int64_t(emscripten_get_now() * 1.0e6);
    // A still's clock starts at 0 and then stands at the still's time, one
    // count further at each reading: the frame's time is the one asked for,
    // and its frame rate (no frames over a moment) comes out as 0.
    static int64_t readings = 0;
    return readings++ == 0 ? 0 : int64_t(std::llround(page::stillTime() * kCountsPerSecond)) + readings - 2;
}

int64_t performanceFrequency() { return kCountsPerSecond; }

}  // namespace platform
