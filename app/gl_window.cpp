#include "app/gl_window.h"

#include <cstdio>
#include <string>

#include "app/frame_loop.h"
#include "base/console_text.h"

GLWindowState glWindow;

namespace {
// A start that cannot go on leaves the desktop as it found it: display mode,
// cursor, whatever part of the window was made.
bool fail(const std::string& error) {
    destroyGLWindow();
    consoleText("\n");
    std::fflush(stdout);
    std::fprintf(stderr, "vorn-intro: %s\n", error.c_str());
    return false;
}
}  // namespace

bool createGLWindow(const char* title, int width, int height, int bits, bool fullscreen) {
    glWindow.fullscreen = fullscreen;
    consoleText("Before fullscreen");
    if (fullscreen) platform::changeDisplayMode(width, height, bits);
    consoleText("Before fullscreen 2:nd time");
    if (fullscreen) platform::showCursor(false);
    consoleText("Before adjustwind" "Before createwindow");
    std::string error;
    if (!platform::createWindow(title, width, height, fullscreen, error)) return fail(error);
    platform::PixelFormat format;
    format.colourBits = bits;
    consoleText("Before setpixel format" "Before createxcontext");
    if (!platform::createGLContext(format, error)) return fail(error);
    consoleText("Before show window");
    platform::showWindow();
    consoleText("Before nothing");
    std::fflush(stdout);
    return true;
}

void windowProc(const platform::Message& message) {
    using platform::MessageType;
    switch (message.type) {
        case MessageType::Activate: glWindow.active = message.wParam != platform::kMinimised; break;
        case MessageType::Close: platform::postQuitMessage(0); break;
        case MessageType::KeyDown:
            glWindow.keyDown[message.wParam & 0xFF] = 1;
            if ((message.wParam & 0xFF) == kEscapeKey) glWindow.escapePressed = true;
            break;
        case MessageType::KeyUp: glWindow.keyDown[message.wParam & 0xFF] = 0; break;
        // Screen saver and monitor power-down stay off while the window runs:
        // the platform layer suppresses them for the window's lifetime.
        case MessageType::Size:
        case MessageType::Quit:
        case MessageType::Other: break;
    }
}

bool escapeRequested() { return glWindow.keyDown[kEscapeKey] || glWindow.escapePressed; }

void destroyGLWindow() {
    if (glWindow.fullscreen) {
        platform::restoreDisplayMode();
        platform::showCursor(true);
    }
    platform::destroyGLContext();
    platform::destroyWindow();
}
