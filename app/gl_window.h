#pragma once

#include <cstdint>

#include "platform/platform.h"

// The one window with its GL context, and the state its window procedure
// keeps for the frame loop. Main thread only.
struct GLWindowState {
    bool fullscreen = true;
    bool active = true;         // false while minimised
    uint8_t keyDown[256] = {};  // by virtual-key code, 1 while held
    // Set by an Esc press and kept: a press and release drained in the same
    // batch of messages leave keyDown[Esc] at 0 before any frame looks.
    bool escapePressed = false;
};
extern GLWindowState glWindow;

// Creates the window and makes a GL context current, printing its progress
// texts. Returns false, after undoing what it did (display mode, cursor,
// window) and saying why on stderr, when the window or the context cannot be
// made: nothing after this can work without them.
bool createGLWindow(const char* title, int width, int height, int bits, bool fullscreen);
void windowProc(const platform::Message& message);
// Esc is held, or was pressed since the last frame looked.
bool escapeRequested();
void destroyGLWindow();
