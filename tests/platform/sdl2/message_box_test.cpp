#include "platform/sdl2/message_box.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A Windows Yes/No box: Yes on the left and taken by Return, No on the
// right and taken by Escape.
TEST(SdlMessageBox, ShowsYesBeforeNoLeftToRight) {
    const SDL_MessageBoxData box = platform::sdl::yesNoBox("Fullscreen?", "Vorn intro system.");
    ASSERT_EQ(box.numbuttons, 2);
    EXPECT_TRUE(box.flags & SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT);
    EXPECT_STREQ(box.buttons[0].text, "Yes");
    EXPECT_EQ(box.buttons[0].buttonid, platform::sdl::kYes);
    EXPECT_EQ(box.buttons[0].flags, SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
    EXPECT_STREQ(box.buttons[1].text, "No");
    EXPECT_EQ(box.buttons[1].buttonid, platform::sdl::kNo);
    EXPECT_EQ(box.buttons[1].flags, SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    EXPECT_STREQ(box.message, "Fullscreen?");
    EXPECT_STREQ(box.title, "Vorn intro system.");
}

}  // namespace
