// The SDL backend's window behaves as the Win32 calls it stands in for.
// (The sizing border of the windowed window is checked end to end.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

struct SdlWindowTest : ::testing::Test {
    void TearDown() override {
        platform::showCursor(true);
        platform::destroyWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::string error;
};

// The intro hides the pointer before it opens the window, while SDL's video
// system is not up yet.
TEST_F(SdlWindowTest, PointerHiddenBeforeTheWindowStaysHidden) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    platform::showCursor(false);
    ASSERT_TRUE(platform::createWindow("hej", 800, 600, true, error)) << error;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// A Win32 popup is not minimised when another window takes the focus.
TEST_F(SdlWindowTest, FullScreenWindowIsNotMinimisedOnFocusLoss) {
    ASSERT_TRUE(platform::createWindow("hej", 800, 600, true, error)) << error;
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, SDL_TRUE));
}

}  // namespace
