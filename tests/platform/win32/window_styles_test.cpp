/*
 * Checks the style computation that window creation uses. A windowed window gets a full overlapped
 * frame, a full-screen one a popup with no caption or sizing border, and both clip siblings and
 * children.
 */
#include "platform/win32/window_styles.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32WindowStyles, WindowedIsAnOverlappedWindowWithSizingBorderAndMaximiseBox) {
    const auto styles = platform::win32::windowStyles(false);
    EXPECT_EQ(styles.style, DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_TRUE(styles.style & WS_THICKFRAME);
    EXPECT_TRUE(styles.style & WS_MAXIMIZEBOX);
    EXPECT_EQ(styles.exStyle, DWORD(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE));
}

TEST(Win32WindowStyles, FullScreenIsABorderlessPopup) {
    const auto styles = platform::win32::windowStyles(true);
    EXPECT_EQ(styles.style, DWORD(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_FALSE(styles.style & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_EQ(styles.exStyle, DWORD(WS_EX_APPWINDOW));
}

}  // namespace
