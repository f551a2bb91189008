// Window, GL context and message pump on SDL2.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <string_view>

#include "platform/native/hidden_context.h"
#include "platform/platform.h"
#include "platform/sdl2/sdl_video.h"

namespace platform {
namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool cursorHidden = false;  // applied once the video system is up
bool quitPosted = false;
int quitCode = 0;

// Windows virtual-key codes for the keys SDL reports; 0 for keys that have
// none of interest. Letters, digits, Esc, Return, Space, Tab and Backspace
// have SDL codes in ASCII that are their virtual-key codes but for the
// letters' case; the function keys are in a row in both.
uintptr_t virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uintptr_t(key - ('a' - 'A'));
    if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_SPACE ||
        key == SDLK_TAB || key == SDLK_BACKSPACE)
        return uintptr_t(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return uintptr_t(0x70 + (key - SDLK_F1));
    static constexpr struct {
        SDL_Keycode key;
        uint8_t virtualKey;
    } kOthers[] = {
        {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26},     {SDLK_RIGHT, 0x27}, {SDLK_DOWN, 0x28},  {SDLK_HOME, 0x24},
        {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11}, {SDLK_RCTRL, 0x11},
    };
    for (const auto& other : kOthers) {
        if (other.key == key) return other.virtualKey;
    }
    return 0;
}

bool translate(const SDL_Event& event, Message& message) {
    switch (event.type) {
        case SDL_QUIT:
            message = {MessageType::Close, 0};
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: message = {MessageType::Close, 0}; return true;
                case SDL_WINDOWEVENT_MINIMIZED: message = {MessageType::Activate, kMinimised}; return true;
                case SDL_WINDOWEVENT_RESTORED: message = {MessageType::Activate, kRestored}; return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED: message = {MessageType::Size, 0}; return true;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Keys pressed with Alt are system keys and never reach the key table.
            if (event.key.keysym.mod & KMOD_ALT) break;
            uintptr_t vk = virtualKey(event.key.keysym.sym);
            if (vk == 0) break;
            message = {event.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp, vk};
            return true;
        }
        default: break;
    }
    message = {MessageType::Other, 0};
    return true;
}

// `what` went wrong, and SDL's reason.
bool sdlError(std::string& error, const char* what) {
    error = what;
    error += ": ";
    error += SDL_GetError();
    return false;
}

void applyPixelFormat(const PixelFormat& format) {
    int channel = format.colourBits >= 32 ? 8 : format.colourBits / 3;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    // Fixed-function drawing needs a compatibility context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

}  // namespace

namespace sdl {
bool initVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdlError(error, "cannot open the display");
    return true;
}

SDL_Window* currentWindow() { return window; }
}  // namespace sdl

bool createWindow(const char* title, int width, int height, bool fullscreen, std::string& error) {
    if (!sdl::initVideo(error)) return false;
    // SDL falls back to drivers that draw into memory when there is no
    // display; a window nobody can see is only right when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const std::string_view name = driver ? driver : "";
    if (!chosen && (name == "offscreen" || name == "dummy")) {
        error = "cannot open a window: no display is available (DISPLAY is not set)";
        return false;
    }
    applyPixelFormat(PixelFormat{});
    // As a Win32 popup does, the full-screen intro stays up when another
    // window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Windowed: the overlapped window's sizing border and maximise box; the
    // drawing keeps its 800 x 600 viewport whatever the size.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    flags |= fullscreen ? SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window) return sdlError(error, "cannot create the window");
    if (fullscreen) sdl::applyRequestedDisplayMode(window);
    SDL_DisableScreenSaver();
    SDL_ShowCursor(cursorHidden ? SDL_DISABLE : SDL_ENABLE);
    return true;
}

bool createGLContext(const PixelFormat& format, std::string& error) {
    if (!window) {
        error = "cannot create the GL context: there is no window";
        return false;
    }
    applyPixelFormat(format);
    context = SDL_GL_CreateContext(window);
    if (!context) return sdlError(error, "cannot create the GL context");
    if (SDL_GL_MakeCurrent(window, context) != 0) return sdlError(error, "cannot make the GL context current");
    return true;
}

void showWindow() {
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

// The intro hides the pointer before its window exists, when SDL's video
// system is not up yet and would ignore the call: keep the wish for later.
void showCursor(bool visible) {
    cursorHidden = !visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void destroyGLContext() {
    if (!context) return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
    native::forgetOffscreenFramebuffer();
}

void destroyWindow() {
    if (!window) return;
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_EnableScreenSaver();
}

namespace native {
bool createHiddenWindow(int width, int height, std::string& error) {
    // No X server and no choice made by the caller: draw through EGL alone.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!sdl::initVideo(error)) return false;
    applyPixelFormat(PixelFormat{});
    window = SDL_CreateWindow("vorn", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) sdlError(error, "cannot create a hidden window");
    return window != nullptr;
}
}  // namespace native

bool peekMessage(Message& message) {
    SDL_Event event;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) return translate(event, message);
    // As with a posted quit, it is seen only once the queue is otherwise empty.
    if (quitPosted) {
        quitPosted = false;
        message = {MessageType::Quit, uintptr_t(quitCode)};
        return true;
    }
    return false;
}

void postQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

void setWindowTitle(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void swapBuffers() {
    if (window && !native::drawsOffscreen()) SDL_GL_SwapWindow(window);
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform
