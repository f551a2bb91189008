// The page's canvas is the window: keys, visibility and leaving full screen
// arrive as window messages. The page's side of each call is in
// web/index.html (Module.vorn).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>
#include <set>

#include "platform/platform.h"

namespace {

constexpr const char* kCanvas = "#canvas";

std::deque<platform::Message> messages;
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

void post(platform::MessageType type, uintptr_t wParam) { messages.push_back({type, wParam}); }

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    post(eventType == EMSCRIPTEN_EVENT_KEYDOWN ? platform::MessageType::KeyDown : platform::MessageType::KeyUp,
         event->keyCode & 0xFF);
    return EM_FALSE;  // the page's own keys keep working
}

// In full screen the browser keeps Esc: it leaves full screen and the page
// never sees the key. Leaving it ends the run, as Esc does on the desktop.
EM_BOOL onFullscreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    if (!event->isFullscreen) post(platform::MessageType::Close, 0);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    post(platform::MessageType::Activate, event->hidden ? platform::kMinimised : platform::kRestored);
    return EM_FALSE;
}

}  // namespace

EM_JS(void, vorn_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, vorn_show_cursor, (int visible), { Module.canvas.style.cursor = visible ? "" : "none"; });
EM_JS(void, vorn_run_ended, (), { Module.vorn.runEnded(); });

namespace platform {

bool createWindow(const char* title, int width, int height, bool fullscreen, std::string&) {
    emscripten_set_canvas_element_size(kCanvas, width, height);
    vorn_set_title(title);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    if (fullscreen) emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onFullscreenChange);
    return true;
}

bool createGLContext(const PixelFormat& format, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The screen shows no alpha: a canvas with alpha would let the page
    // show through wherever a texture is not opaque.
    attributes.alpha = EM_FALSE;
    attributes.depth = format.depthBits > 0;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // The last frame stays readable after the run (and for the tests).
    attributes.preserveDrawingBuffer = EM_TRUE;
    context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        error = "this browser gives no WebGL 2 context";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    return true;
}

void showWindow() {}
void showCursor(bool visible) { vorn_show_cursor(visible); }

// The context and the canvas stay: the last frame remains on the page.
void destroyGLContext() {}
void destroyWindow() { vorn_run_ended(); }

bool peekMessage(Message& message) {
    // Keys pressed since the last time the queue ran dry. A page can draw
    // slowly (a software rasteriser, a busy machine); a key that went down
    // and up between two frames is still seen by one frame, so its release
    // waits for the next drain.
    static std::set<uintptr_t> pressedThisDrain;
    const bool releaseOfNewPress = !messages.empty() && messages.front().type == MessageType::KeyUp &&
                                   pressedThisDrain.count(messages.front().wParam) != 0;
    if (messages.empty() || releaseOfNewPress) {
        pressedThisDrain.clear();
        return false;
    }
    message = messages.front();
    messages.pop_front();
    if (message.type == MessageType::KeyDown) pressedThisDrain.insert(message.wParam);
    return true;
}

void postQuitMessage(int exitCode) { post(MessageType::Quit, uintptr_t(exitCode)); }

void setWindowTitle(const char* title) { vorn_set_title(title); }

// The browser shows what was drawn when the animation-frame callback returns.
void swapBuffers() {}

void* glProcAddress(const char*) { return nullptr; }

}  // namespace platform
