#include "tools/preview/preview_clock.h"

#include <algorithm>

namespace {

constexpr double kStepSeconds = 1.0;
constexpr double kShiftStepSeconds = 5.0;

}  // namespace

bool PreviewClock::advance(double now, double end) {
    if (playing_) position_ += now - last_;
    last_ = now;
    // A timeline without length has no end to loop at.
    if (!playing_ || end <= 0 || position_ < end) return false;
    position_ = 0;
    return true;
}

bool PreviewClock::press(uint8_t key, bool shift, double end) {
    const double step = shift ? kShiftStepSeconds : kStepSeconds;
    switch (key) {
        case kSpaceKey: playing_ = !playing_; return true;
        case kHomeKey: position_ = 0; return true;
        case kLeftKey: position_ = std::max(0.0, position_ - step); return true;
        case kRightKey: position_ = std::min(std::max(end, 0.0), position_ + step); return true;
        default: return false;
    }
}
