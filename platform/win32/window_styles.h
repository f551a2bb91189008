#pragma once

#include <windows.h>

namespace platform::win32 {

// The intro's window styles. Full screen: a popup covering the 800 x 600
// display mode. Windowed: an overlapped window with caption, sizing border
// and minimise/maximise boxes. Both clip their siblings and children, as a
// GL window must.
struct WindowStyles {
    DWORD style;
    DWORD exStyle;
};

constexpr WindowStyles windowStyles(bool fullscreen) {
    if (fullscreen) return {WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_APPWINDOW};
    return {WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE};
}

}  // namespace platform::win32
