// Frames are drawn from the browser's animation-frame callback.
#include <emscripten.h>

#include "platform/platform.h"
#include "platform/web/page.h"

namespace platform {
namespace {

struct FrameCallbacks {
    bool (*step)(void*) = nullptr;
    void (*ended)(void*) = nullptr;
    void* arg = nullptr;
};
FrameCallbacks frames;

void animationFrame(void*) {
    // A still is one frame; a run goes on until the loop says it ends.
    const bool more = frames.step(frames.arg) && !page::showsStill();
    if (more) return;
    emscripten_cancel_main_loop();
    frames.ended(frames.arg);
}

}  // namespace

void runFrames(bool (*step)(void*), void (*ended)(void*), void* arg) {
    frames = {step, ended, arg};
    // Returns to the page: main's later steps never run, and everything made
    // before stays alive for the frames.
    emscripten_set_main_loop_arg(animationFrame, nullptr, 0, EM_TRUE);
}

}  // namespace platform
