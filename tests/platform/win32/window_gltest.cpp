// The Win32 backend's window and its window procedure, on a real window
// (under Wine in CI).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using platform::Message;
using platform::MessageType;

// Fixture that opens the backend's window and finds its handle by class name "OpenGL" and title
// "hej", so that tests can send it raw Win32 messages and see what the backend passes on through
// peekMessage.
struct Win32WindowTest : ::testing::Test {
    void open(bool fullscreen) {
        std::string error;
        ASSERT_TRUE(platform::createWindow("hej", 800, 600, fullscreen, error)) << error;
        window = FindWindowA("OpenGL", "hej");
        ASSERT_NE(window, nullptr);
        // Draining right after opening throws away whatever creating the window queued, so a
        // test's own drain sees only the messages its sends caused.
        drain();
    }
    void TearDown() override { platform::destroyWindow(); }

    // Peeks until the backend's queue is empty and keeps every message not of type Other, so the
    // messages a test does not check cannot upset its counts.
    std::vector<Message> drain() {
        std::vector<Message> seen;
        Message message;
        while (platform::peekMessage(message)) {
            if (message.type != MessageType::Other) seen.push_back(message);
        }
        return seen;
    }

    HWND window = nullptr;
};

TEST_F(Win32WindowTest, WindowedClientAreaIs800x600InsideAFrame) {
    open(false);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
}

TEST_F(Win32WindowTest, FullScreenWindowIsAnUnframed800x600Popup) {
    open(true);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
}

// The window procedure's table, message by message.
TEST_F(Win32WindowTest, WindowProcedureReportsWhatTheFrameLoopNeeds) {
    open(false);
    struct Case {
        UINT message;
        WPARAM wParam;
        MessageType type;
        uintptr_t expected;
    };
    // WM_ACTIVATE's high word is the minimised flag: only an inactive and minimised window reports
    // kMinimised, and each other combination reports kRestored.
    const Case cases[] = {
        {WM_KEYDOWN, VK_ESCAPE, MessageType::KeyDown, 27},
        {WM_KEYUP, VK_ESCAPE, MessageType::KeyUp, 27},
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), MessageType::Activate, platform::kMinimised},
        {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), MessageType::Activate, platform::kRestored},
        // Another application in front, not minimised: still drawing.
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), MessageType::Activate, platform::kRestored},
        {WM_SIZE, SIZE_RESTORED, MessageType::Size, 0},
    };
    for (const Case& c : cases) {
        // SendMessageA runs the window procedure at once, and a return of 0 means the procedure
        // handled the message itself; what it reported is then read back from the queue.
        EXPECT_EQ(SendMessageA(window, c.message, c.wParam, 0), 0) << c.message;
        const std::vector<Message> seen = drain();
        // Exactly one reported message per send, so a message that is reported twice or dropped
        // fails here.
        ASSERT_EQ(seen.size(), 1u) << c.message;
        EXPECT_EQ(seen[0].type, c.type) << c.message;
        EXPECT_EQ(seen[0].wParam, c.expected) << c.message;
    }
}

TEST_F(Win32WindowTest, CloseIsReportedAndTheWindowStays) {
    open(false);
    SendMessageA(window, WM_CLOSE, 0, 0);
    const std::vector<Message> seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, MessageType::Close);
    // The procedure reports Close but leaves the window alive, and ending is left to the frame
    // loop.
    EXPECT_TRUE(IsWindow(window));
    // The frame loop answers with the quit message, seen on the next peek.
    platform::postQuitMessage(0);
    Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, MessageType::Quit);
}

TEST_F(Win32WindowTest, ScreenSaverAndMonitorPowerDownAreSwallowed) {
    open(false);
    // Both system commands are answered with 0 and put nothing on the queue, so the frame loop
    // never sees them.
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_TRUE(drain().empty());
}

}  // namespace
