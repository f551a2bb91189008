// Window, WGL context and message pump on Win32.
#include <windows.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/native/hidden_context.h"
#include "platform/platform.h"
#include "platform/win32/desktop_restore.h"
#include "platform/win32/window_styles.h"

namespace platform {
namespace {

constexpr const char* kClassName = "OpenGL";

HINSTANCE instance = nullptr;
// Read by restoreDesktop on whichever thread ends the process.
std::atomic<HWND> window{nullptr};
std::atomic<bool> cursorHidden{false};
// The thread whose input state holds the cursor's show count.
std::atomic<DWORD> cursorThread{0};
HDC deviceContext = nullptr;
HGLRC renderingContext = nullptr;
bool classRegistered = false;

// What the window procedure saw, in order, for peekMessage to hand on.
// Messages sent to the window (activation during ShowWindow, for one) reach
// the procedure outside the pump; they wait here for the next peek.
std::deque<Message> pending;

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            pending.push_back({MessageType::Activate, HIWORD(wParam) != 0 ? kMinimised : kRestored});
            return 0;
        case WM_SYSCOMMAND:
            // Neither the screen saver nor monitor power-down while we run.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
            break;
        case WM_CLOSE:
            // Not destroyed here: the frame loop ends and destroys it.
            pending.push_back({MessageType::Close, 0});
            return 0;
        case WM_KEYDOWN:
            pending.push_back({MessageType::KeyDown, uintptr_t(wParam)});
            return 0;
        case WM_KEYUP:
            pending.push_back({MessageType::KeyUp, uintptr_t(wParam)});
            return 0;
        case WM_SIZE:
            pending.push_back({MessageType::Size, 0});
            return 0;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string lastError(const char* what) {
    return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

bool registerWindowClass(std::string& error) {
    if (classRegistered) return true;
    instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass)) {
        error = lastError("cannot register the window class");
        return false;
    }
    classRegistered = true;
    return true;
}

HWND createClassWindow(const char* title, int width, int height, bool fullscreen, std::string& error) {
    if (!registerWindowClass(error)) return nullptr;
    const win32::WindowStyles styles = win32::windowStyles(fullscreen);
    // From client size to window size: a framed window's client area is
    // exactly width x height; a popup's rectangle does not change.
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, styles.style, FALSE, styles.exStyle);
    HWND created = CreateWindowExA(styles.exStyle, kClassName, title, styles.style, 0, 0, rect.right - rect.left,
                                   rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!created) error = lastError("cannot create the window");
    return created;
}

}  // namespace

namespace win32 {
void showCursorAndHideWindow() {
    // The cursor's show count belongs to the thread that hid it. Elsewhere
    // (the console's handler thread) hiding the window hands the pointer to
    // what lies beneath, and the count ends with the process.
    if (GetCurrentThreadId() == cursorThread.load() && cursorHidden.exchange(false)) ShowCursor(TRUE);
    // Only the creating thread may destroy the window; hiding it works from
    // any thread without waiting for that one.
    if (HWND shown = window.load()) ShowWindowAsync(shown, SW_HIDE);
}
}  // namespace win32

bool createWindow(const char* title, int width, int height, bool fullscreen, std::string& error) {
    win32::guardDesktop();
    window = createClassWindow(title, width, height, fullscreen, error);
    return window != nullptr;
}

bool createGLContext(const PixelFormat& format, std::string& error) {
    if (!window) {
        error = "cannot create the GL context: there is no window";
        return false;
    }
    deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (format.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = BYTE(format.colourBits);
    descriptor.cDepthBits = BYTE(format.depthBits);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(deviceContext, &descriptor);
    if (chosen == 0 || !SetPixelFormat(deviceContext, chosen, &descriptor)) {
        error = lastError("cannot set a pixel format for the window");
        return false;
    }
    renderingContext = wglCreateContext(deviceContext);
    if (!renderingContext) {
        error = lastError("cannot create the GL context");
        return false;
    }
    if (!wglMakeCurrent(deviceContext, renderingContext)) {
        error = lastError("cannot make the GL context current");
        return false;
    }
    return true;
}

void showWindow() {
    if (!window) return;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
}

// Hidden once and shown once: the show count is back where it was even
// when restoreDesktop has shown it already.
void showCursor(bool visible) {
    if (visible) {
        if (cursorHidden.exchange(false)) ShowCursor(TRUE);
        return;
    }
    cursorThread = GetCurrentThreadId();
    if (!cursorHidden.exchange(true)) ShowCursor(FALSE);
}

void destroyGLContext() {
    if (renderingContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(renderingContext);
        renderingContext = nullptr;
        native::forgetOffscreenFramebuffer();
    }
    if (deviceContext) {
        ReleaseDC(window, deviceContext);
        deviceContext = nullptr;
    }
}

void destroyWindow() {
    if (window) {
        DestroyWindow(window);
        window = nullptr;
    }
    if (classRegistered) {
        UnregisterClassA(kClassName, instance);
        classRegistered = false;
    }
    pending.clear();
}

namespace native {
bool createHiddenWindow(int width, int height, std::string& error) {
    window = createClassWindow("vorn", width, height, false, error);
    return window != nullptr;
}
}  // namespace native

bool peekMessage(Message& message) {
    for (;;) {
        if (!pending.empty()) {
            message = pending.front();
            pending.pop_front();
            return true;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        if (msg.message == WM_QUIT) {
            message = {MessageType::Quit, uintptr_t(msg.wParam)};
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (pending.empty()) {
            message = {MessageType::Other, 0};
            return true;
        }
    }
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

void setWindowTitle(const char* title) {
    if (!window) return;
    // The intro's titles are ASCII and take the call it made; others (the
    // preview's em dashes) are UTF-8, which the ANSI call would garble.
    bool ascii = true;
    for (const char* c = title; *c; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    if (ascii) {
        SetWindowTextA(window, title);
        return;
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, title, -1, wide.data(), length);
    SetWindowTextW(window, wide.c_str());
}

void swapBuffers() {
    if (deviceContext && !native::drawsOffscreen()) SwapBuffers(deviceContext);
}

void* glProcAddress(const char* name) {
    // wglGetProcAddress knows only what lies beyond OpenGL 1.1 (and some
    // drivers answer 1, 2, 3 or -1 for "no"); opengl32.dll exports the rest.
    PROC proc = wglGetProcAddress(name);
    const intptr_t value = reinterpret_cast<intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        const HMODULE opengl = GetModuleHandleA("opengl32.dll");
        proc = opengl ? GetProcAddress(opengl, name) : nullptr;
    }
    return reinterpret_cast<void*>(proc);
}

}  // namespace platform
