#pragma once

#include <string>

// The hidden GL context of the desktop backends: each makes a window that is
// never shown, and the drawing goes to a framebuffer object of its own.
namespace platform::native {

// A backend's part: a window with a client area of width x height that is
// never shown, ready for createGLContext.
bool createHiddenWindow(int width, int height, std::string& error);

// True while the current context is a hidden one: its frames stay in the
// framebuffer object, and there is no buffer to swap.
bool drawsOffscreen();

// The context is gone, and its framebuffer object with it.
void forgetOffscreenFramebuffer();

}  // namespace platform::native
