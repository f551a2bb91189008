// The preview's moment: real time while playing, the keys' steps, the loop
// at the timeline's end.
#include <gtest/gtest.h>

#include "tools/preview/preview_clock.h"

namespace {

constexpr double kEnd = 30.0;

TEST(PreviewClock, RunsWithRealTimeWhilePlayingAndStandsWhilePaused) {
    PreviewClock clock(3.0, 100.0);
    EXPECT_TRUE(clock.playing());
    EXPECT_FALSE(clock.advance(101.5, kEnd));
    EXPECT_DOUBLE_EQ(clock.position(), 4.5);
    EXPECT_TRUE(clock.press(kSpaceKey, false, kEnd));
    EXPECT_FALSE(clock.playing());
    clock.advance(110.0, kEnd);
    EXPECT_DOUBLE_EQ(clock.position(), 4.5) << "paused";
    EXPECT_TRUE(clock.press(kSpaceKey, false, kEnd));
    clock.advance(111.0, kEnd);
    EXPECT_DOUBLE_EQ(clock.position(), 5.5) << "the paused time does not count";
}

// Keys from a paused moment of 10 s: steps are exact, so a frame can be
// asked for at the same moment elsewhere.
TEST(PreviewClock, KeysStepWithinTheTimeline) {
    struct Case {
        uint8_t key;
        bool shift;
        double start, position;
        bool changed;
    };
    const Case cases[] = {
        {kRightKey, false, 10.0, 11.0, true},
        {kRightKey, true, 10.0, 15.0, true},
        {kLeftKey, false, 10.0, 9.0, true},
        {kLeftKey, true, 10.0, 5.0, true},
        {kLeftKey, true, 3.0, 0.0, true},     // not before the start
        {kRightKey, true, 28.0, 30.0, true},  // not past the end
        {kHomeKey, false, 17.3, 0.0, true},
        {kHomeKey, true, 17.3, 0.0, true},
        {'A', false, 10.0, 10.0, false},
        {kShiftKey, true, 10.0, 10.0, false},
    };
    for (const Case& c : cases) {
        PreviewClock clock(c.start, 0.0);
        clock.press(kSpaceKey, false, kEnd);  // paused
        EXPECT_EQ(clock.press(c.key, c.shift, kEnd), c.changed) << int(c.key) << " from " << c.start;
        EXPECT_EQ(clock.position(), c.position) << int(c.key) << (c.shift ? " with Shift" : "") << " from " << c.start;
        EXPECT_FALSE(clock.playing());
    }
}

TEST(PreviewClock, PlayingPastTheEndStartsAgainFromZero) {
    PreviewClock clock(29.5, 0.0);
    EXPECT_FALSE(clock.advance(0.4, kEnd));
    EXPECT_TRUE(clock.advance(0.6, kEnd));
    EXPECT_EQ(clock.position(), 0.0);
    EXPECT_TRUE(clock.playing());
    clock.advance(1.6, kEnd);
    EXPECT_DOUBLE_EQ(clock.position(), 1.0);

    // Paused at the end, the last moment stays on screen.
    PreviewClock paused(29.0, 0.0);
    paused.press(kSpaceKey, false, kEnd);
    paused.press(kRightKey, true, kEnd);
    EXPECT_FALSE(paused.advance(5.0, kEnd));
    EXPECT_EQ(paused.position(), 30.0);

    // A timeline without length: nothing to loop at, the moment runs on.
    PreviewClock endless(0.0, 0.0);
    EXPECT_FALSE(endless.advance(2.0, 0.0));
    EXPECT_DOUBLE_EQ(endless.position(), 2.0);
}

}  // namespace
