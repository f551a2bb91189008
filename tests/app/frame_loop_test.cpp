#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/gl_window.h"

namespace {

// A counter at 1000 counts per second whose reading the test sets.
int64_t fakeNow = 0;
int64_t fakeCounter() { return fakeNow; }
int64_t fakeFrequency() { return 1000; }

struct FrameLoopTest : ::testing::Test {
    FrameLoopTest() : timer(fakeCounter, fakeFrequency) {
        fakeNow = 5000;  // the counter does not start at 0
        timer.start();
    }
    FrameAction frameAt(int64_t ms, bool active = true, bool escape = false) {
        fakeNow = 5000 + ms;
        FrameAction action = prepareFrame(state, timer, active, escape, info);
        if (action == FrameAction::Draw) state.frames++;
        return action;
    }
    Timer timer;
    FrameLoopState state;
    FrameInfo info;
};

TEST_F(FrameLoopTest, TimeCountsFromTheLoopStart) {
    ASSERT_EQ(frameAt(1500), FrameAction::Draw);
    EXPECT_DOUBLE_EQ(info.t, 1.5);
}

TEST_F(FrameLoopTest, FpsIsZeroOnTheFirstFrameOfEvery256FrameWindow) {
    ASSERT_EQ(frameAt(10), FrameAction::Draw);
    EXPECT_EQ(info.fps, 0.0);
    // Frames 2..256 at 10 ms steps: the rate is frames so far over the time
    // since the window began.
    for (int i = 1; i < 256; ++i) frameAt(10 + 10 * i);
    EXPECT_NEAR(info.fps, 255.0 / 2.55, 1e-3);
    // Frame 257 starts a new window: 0 again, then the average restarts.
    frameAt(10 + 2560);
    EXPECT_EQ(info.fps, 0.0);
    frameAt(10 + 2570);
    EXPECT_NEAR(info.fps, 1.0 / 0.01, 1e-3);
}

// The first frame of a window reads 0 in the title whatever the float
// rounding of fpsBase: 0.1 s rounds up as a float (t - fpsBase < 0), 1.5 s
// is exact (0 / 0), 0.01 s rounds down.
TEST_F(FrameLoopTest, FirstFrameOfAWindowShowsZeroFpsWhateverTheRounding) {
    struct Case {
        uint32_t framesBefore;  // 0: the run's first frame; 256: a window restarts
        int64_t ms;
    };
    for (const Case c : {Case{0, 10}, Case{0, 100}, Case{0, 1500}, Case{256, 100}, Case{256, 1500}}) {
        state = FrameLoopState{};
        state.frames = c.framesBefore;
        ASSERT_EQ(frameAt(c.ms), FrameAction::Draw);
        char shown[32];
        std::snprintf(shown, sizeof shown, "%f", info.fps);
        EXPECT_STREQ(shown, "0.000000") << c.framesBefore << " frames before, at " << c.ms << " ms";
    }
}

TEST_F(FrameLoopTest, RunEndsWithTheFirstFrameStrictlyPast30Seconds) {
    frameAt(29999);
    EXPECT_FALSE(state.done);
    frameAt(30000);  // exactly 30.0 does not end the run
    EXPECT_FALSE(state.done);
    EXPECT_EQ(frameAt(30001), FrameAction::Draw);  // drawn, then the loop ends
    EXPECT_TRUE(state.done);
}

TEST_F(FrameLoopTest, MinimisedFramesTestNeitherEndCondition) {
    EXPECT_EQ(frameAt(31000, /*active=*/false, /*escape=*/true), FrameAction::Poll);
    EXPECT_FALSE(state.done);
    EXPECT_EQ(state.frames, 0u);
    // Restored: the first frame drawn sees both.
    EXPECT_EQ(frameAt(31010, true, true), FrameAction::Stop);
    EXPECT_EQ(frameAt(31020), FrameAction::Draw);
    EXPECT_TRUE(state.done);
}

// A quick tap: press and release both reach the window procedure before the
// next frame. The key table is back to 0, yet the run must end there.
TEST_F(FrameLoopTest, EscapePressedAndReleasedBetweenFramesEndsTheRun) {
    glWindow = GLWindowState{};
    using platform::MessageType;
    ASSERT_EQ(frameAt(10, true, escapeRequested()), FrameAction::Draw);
    windowProc({MessageType::KeyDown, kEscapeKey});
    windowProc({MessageType::KeyUp, kEscapeKey});
    EXPECT_EQ(glWindow.keyDown[kEscapeKey], 0);
    EXPECT_EQ(frameAt(20, true, escapeRequested()), FrameAction::Stop);
}

TEST_F(FrameLoopTest, OtherKeysTappedBetweenFramesDoNotEndTheRun) {
    glWindow = GLWindowState{};
    using platform::MessageType;
    windowProc({MessageType::KeyDown, 'N'});
    windowProc({MessageType::KeyUp, 'N'});
    EXPECT_EQ(frameAt(10, true, escapeRequested()), FrameAction::Draw);
}

}  // namespace
