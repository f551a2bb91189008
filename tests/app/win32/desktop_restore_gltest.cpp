// Every way out of a full-screen start puts the desktop back: a failed step
// of the window's creation, the console's control events, abort. Needs a
// display whose mode can change, which Xvfb cannot: this program runs in a
// Wine virtual desktop (tests/app/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/gl_window.h"
#include "platform/win32/desktop_restore.h"

namespace {

struct Mode {
    DWORD width = 0;
    DWORD height = 0;
    bool operator==(const Mode&) const = default;
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.width << "x" << mode.height; }

Mode currentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return {mode.dmPelsWidth, mode.dmPelsHeight};
}

bool modeOffered(const Mode& wanted) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
        if (Mode{mode.dmPelsWidth, mode.dmPelsHeight} == wanted && mode.dmBitsPerPel == 32) return true;
    }
    return false;
}

// This thread's cursor show count: 0 or more shows the cursor.
int cursorCount() {
    const int count = ShowCursor(FALSE);
    ShowCursor(TRUE);
    return count + 1;
}

bool isIntroWindow(HWND window) {
    char name[16] = {};
    return GetClassNameA(window, name, sizeof name) && std::strcmp(name, "OpenGL") == 0;
}

HWND introWindow() { return FindWindowA("OpenGL", nullptr); }

// The window step fails: the system refuses to create the intro's window.
LRESULT CALLBACK refuseIntroWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && isIntroWindow(reinterpret_cast<HWND>(wParam))) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The context step fails: a window takes one pixel format for its life, and
// the intro's has another one before the layer sets its own.
LRESULT CALLBACK takePixelFormat(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_CREATE && isIntroWindow(call->hwnd)) {
        HDC dc = GetDC(call->hwnd);
        PIXELFORMATDESCRIPTOR wanted{};
        wanted.nSize = sizeof wanted;
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.cColorBits = 32;
        wanted.cDepthBits = 16;
        const int chosen = ChoosePixelFormat(dc, &wanted);
        const int other = chosen == 1 ? 2 : 1;
        PIXELFORMATDESCRIPTOR described{};
        DescribePixelFormat(dc, other, sizeof described, &described);
        SetPixelFormat(dc, other, &described);
        ReleaseDC(call->hwnd, dc);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct DesktopRestoreTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(modeOffered({800, 600}))
            << "the display offers no 800 x 600 mode: run this program where the mode can change (a Wine virtual "
               "desktop, as ctest sets up; Xvfb offers its own size only)";
        before = currentMode();
        ASSERT_NE(before, (Mode{800, 600})) << "start from another mode, or no change can be seen";
        cursorBefore = cursorCount();
        glWindow = GLWindowState{};
    }
    void TearDown() override { destroyGLWindow(); }

    // Drains the messages the window layer queued for the frame loop, and
    // the calls other threads made to this thread's windows.
    void drain() {
        platform::Message message;
        while (platform::peekMessage(message)) {
        }
    }

    void expectDesktopAsFound(const std::string& how) {
        EXPECT_EQ(currentMode(), before) << how;
        const HWND window = introWindow();
        EXPECT_TRUE(window == nullptr || !IsWindowVisible(window)) << how;
    }

    Mode before;
    int cursorBefore = 0;
};

TEST_F(DesktopRestoreTest, AFailedStepOfTheStartPutsTheDesktopBack) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    HHOOK hook = nullptr;
    struct Case {
        const char* step;
        std::function<void()> breakStep;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"class",
         [&] {
             // The class name is taken.
             WNDCLASSA taken{};
             taken.lpfnWndProc = DefWindowProcA;
             taken.hInstance = instance;
             taken.lpszClassName = "OpenGL";
             RegisterClassA(&taken);
         },
         [&] { UnregisterClassA("OpenGL", instance); }},
        {"window", [&] { hook = SetWindowsHookExA(WH_CBT, refuseIntroWindow, nullptr, GetCurrentThreadId()); },
         [&] { UnhookWindowsHookEx(hook); }},
        {"context",
         [&] { hook = SetWindowsHookExA(WH_CALLWNDPROCRET, takePixelFormat, nullptr, GetCurrentThreadId()); },
         [&] { UnhookWindowsHookEx(hook); }},
    };
    for (const Case& c : cases) {
        c.breakStep();
        EXPECT_FALSE(createGLWindow("hej", 800, 600, 32, true)) << c.step;
        c.mend();
        drain();
        expectDesktopAsFound(std::string("a failed ") + c.step + " step");
        EXPECT_EQ(cursorCount(), cursorBefore) << c.step;
        destroyGLWindow();
    }
}

DWORD WINAPI deliver(void* event) {
    // As the system calls it: on a thread of its own.
    return platform::win32::consoleControlHandler(*static_cast<DWORD*>(event)) ? 1 : 0;
}

TEST_F(DesktopRestoreTest, CtrlCCtrlBreakAndAClosedConsolePutTheDesktopBackAndEndTheProcess) {
    for (DWORD event : {DWORD(CTRL_C_EVENT), DWORD(CTRL_BREAK_EVENT), DWORD(CTRL_CLOSE_EVENT)}) {
        ASSERT_TRUE(createGLWindow("hej", 800, 600, 32, true));
        drain();
        ASSERT_EQ(currentMode(), (Mode{800, 600}));
        ASSERT_EQ(cursorCount(), cursorBefore - 1);
        const HANDLE thread = CreateThread(nullptr, 0, deliver, &event, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        DWORD handled = 1;
        GetExitCodeThread(thread, &handled);
        CloseHandle(thread);
        // Not handled: the system's own handler then ends the process.
        EXPECT_EQ(handled, 0u) << "event " << event;
        drain();
        // The hidden window hands the pointer back; the show count is this
        // thread's, which the frame loop's shutdown (or the process's end)
        // puts back.
        expectDesktopAsFound("console event " + std::to_string(event));
        destroyGLWindow();
        EXPECT_EQ(cursorCount(), cursorBefore);
        EXPECT_EQ(currentMode(), before);
    }
}

// abort() ends the process (out of memory, a failed library check): the
// display mode comes back all the same. The cursor and the window end with
// the process.
TEST_F(DesktopRestoreTest, AbortPutsTheDisplayModeBack) {
    EXPECT_EXIT(
        {
            if (createGLWindow("hej", 800, 600, 32, true) && currentMode() == Mode{800, 600}) std::abort();
            std::exit(1);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(currentMode(), before);
}

}  // namespace
