#pragma once

#include <cstdint>

// The preview's moment in the timeline, playing or paused, and what the keys
// do to it. Real time comes in as seconds from any fixed point, so that
// tests can drive it.
class PreviewClock {
public:
    PreviewClock(double position, double now) : position_(position), last_(now) {}

    // Moves on to `now` while playing. At the timeline's end (`end` seconds)
    // a playing preview starts again from 0; true when it did.
    bool advance(double now, double end);

    // Keys by virtual-key code: Space pauses or plays, Left and Right step
    // one second back or on (five with Shift), Home goes to the start.
    // Steps stay within 0 and `end`. True when the moment or the play state
    // changed (the music follows), false for any other key.
    bool press(uint8_t key, bool shift, double end);

    double position() const { return position_; }
    bool playing() const { return playing_; }

private:
    double position_;
    double last_;
    bool playing_ = true;
};

inline constexpr uint8_t kSpaceKey = 0x20;
inline constexpr uint8_t kHomeKey = 0x24;
inline constexpr uint8_t kLeftKey = 0x25;
inline constexpr uint8_t kRightKey = 0x27;
inline constexpr uint8_t kShiftKey = 0x10;
