/*
 * Checks shotAt's cut: view 0 runs until 15 seconds, then view 1, and the scene clock advances
 * 0.05 per second from each shot's start, so 20 s gives (20 minus 15) times 0.05 = 0.25.
 */
#include "app/intro.h"

#include <gtest/gtest.h>

TEST(ShotTimeline, CutsAtFifteenSecondsAndRestartsTheSceneClock) {
    struct Case {
        float t;
        int view;
        float sceneTime;
    } cases[] = {
        {0.0f, 0, 0.0f},
        {14.99f, 0, float(double(14.99f) * double(0.05f))},  // about 0.7495
        {15.0f, 1, 0.0f},
        {20.0f, 1, 0.25f},
        {30.0f, 1, 0.75f},
    };
    for (const Case& c : cases) {
        Shot shot = shotAt(c.t);
        EXPECT_EQ(shot.view, c.view) << "t = " << c.t;
        EXPECT_FLOAT_EQ(shot.sceneTime, c.sceneTime) << "t = " << c.t;
    }
    EXPECT_NEAR(shotAt(14.99f).sceneTime, 0.7495f, 1e-6f);
}
