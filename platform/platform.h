#pragma once

#include <cstdint>
#include <string>

// The operating-system calls the intro makes: message box, display mode,
// window, GL context, message pump, timer, GL entry points. The sound card is
// the music player's AudioDevice (music/audio_device.h), which each backend
// implements (platform/audio_device.h); threads are in base/. Nothing outside
// platform/ includes a system header.
//
// One backend per system, split alike: platform/win32/ (the calls as the
// intro made them), platform/sdl2/ (Linux) and platform/web/ (the browser)
// each have window.cpp (window, GL context, message pump, title, swap, entry
// points), display_mode.cpp, message_box.cpp, timer.cpp and
// audio_device.cpp. platform/native/ holds what both desktop backends share:
// the hidden GL context, whose backends make only the hidden window, and the
// frame loop; the browser has its own (hidden_context.cpp, run_frames.cpp).
namespace platform {

// Yes/No question box, Yes first. Return answers Yes; No is Escape in the
// SDL box and N in the Windows one, which has no Cancel. When no box can be
// shown (no display) the answer is No.
bool askYesNo(const char* text, const char* caption);

// Full-screen display mode change and its undo.
bool changeDisplayMode(int width, int height, int bitsPerPixel);
void restoreDisplayMode();

struct PixelFormat {
    int colourBits = 32;
    int depthBits = 16;
    bool doubleBuffer = true;
};

// A window whose client area is width x height at screen position (0, 0):
// borderless covering the display in full screen, with caption and border
// otherwise. The error text says what failed.
bool createWindow(const char* title, int width, int height, bool fullscreen, std::string& error);
// A fixed-function (compatibility) GL context for the window, made current.
bool createGLContext(const PixelFormat& format, std::string& error);
void showWindow();  // shown, raised and focused
void showCursor(bool visible);
void destroyGLContext();
void destroyWindow();

// A GL context with an 800 x 600 (or given) default framebuffer that is never
// shown: for the headless tools and tests. Uses the display when there is
// one, and the offscreen video driver (EGL) when there is none.
bool createHiddenGLContext(int width, int height, std::string& error);

// Window messages, as the window procedure of the intro sees them.
// The screen saver needs no message: it is held off while the window exists.
enum class MessageType { Quit, Activate, Size, Close, KeyDown, KeyUp, Other };
enum : uintptr_t { kMinimised = 1, kRestored = 0 };       // Activate: wParam
struct Message {
    MessageType type = MessageType::Other;
    uintptr_t wParam = 0;  // Activate: kMinimised/kRestored; Key*: virtual-key code; Quit: exit code
};
// Takes the next message without waiting; false when the queue is empty.
bool peekMessage(Message& message);
void postQuitMessage(int exitCode);

void setWindowTitle(const char* title);
void swapBuffers();

// Calls `step` once per frame until it returns false, then `ended`, all with
// `arg`. On the desktop the calls follow one another at once and this
// returns after `ended`; in the browser the page calls `step` from its
// animation-frame callback and this returns to the page before the first.
void runFrames(bool (*step)(void*), void (*ended)(void*), void* arg);

// High-resolution counter, in counts and counts per second.
int64_t performanceCounter();
int64_t performanceFrequency();

// GL entry point by name, or null when the driver has none.
void* glProcAddress(const char* name);

}  // namespace platform
