#include "app/frame_loop.h"

#include <cstdio>

#include "app/gl_window.h"
#include "platform/platform.h"

namespace {
RenderCallback* renderCallback = nullptr;
}

void setFrameRenderCallback(RenderCallback* callback) { renderCallback = callback; }

Timer::Timer() : counter_(platform::performanceCounter), frequency_(platform::performanceFrequency) {}

void Timer::start() {
    countsPerSecond = frequency_();
    startCount = counter_();
}

double Timer::elapsed() {
    nowCount = counter_();
    return double(nowCount - startCount) / double(countsPerSecond);
}

FrameAction prepareFrame(FrameLoopState& state, Timer& timer, bool active, bool escapeDown, FrameInfo& info) {
    if (!active) return FrameAction::Poll;
    if (escapeDown) return FrameAction::Stop;
    if (state.frames % kFpsWindowFrames == 0) {
        state.frames = 0;
        state.fpsBase = float(timer.elapsed());
    }
    info.t = timer.elapsed();
    // No frames yet in this window: 0, not 0 over t - fpsBase, which the
    // float rounding of fpsBase can make 0 or negative ("nan", "-0.000000").
    info.fps = state.frames == 0 ? 0.0 : double(state.frames) / (info.t - state.fpsBase);
    if (info.t > kRunSeconds) state.done = true;
    return FrameAction::Draw;
}

namespace {

// One run of the loop. Static: in the browser the frames are drawn after
// runFrameLoop has returned to the page.
struct FrameLoop {
    Timer timer;
    FrameLoopState state;
    platform::Message message;
};
FrameLoop frameLoop;

// One pass of the loop: drains the messages, then draws at most one frame.
// False when the loop ends.
bool frameStep(void* run) {
    FrameLoop& loop = *static_cast<FrameLoop*>(run);
    while (platform::peekMessage(loop.message)) {
        if (loop.message.type == platform::MessageType::Quit) return false;
        windowProc(loop.message);
    }
    FrameInfo info;
    FrameAction action = prepareFrame(loop.state, loop.timer, glWindow.active, escapeRequested(), info);
    if (action == FrameAction::Poll) return true;
    if (action == FrameAction::Stop) return false;
    char title[256];
    std::snprintf(title, sizeof title, "time: %f, fps: %f", info.t, info.fps);
    platform::setWindowTitle(title);
    if (renderCallback) renderCallback->render(float(info.t));
    loop.state.frames++;
    platform::swapBuffers();
    return !loop.state.done;
}

void frameLoopEnded(void*) { destroyGLWindow(); }

}  // namespace

int runFrameLoop() {
    frameLoop = FrameLoop{};
    frameLoop.timer.start();
    platform::runFrames(frameStep, frameLoopEnded, &frameLoop);
    return int(frameLoop.message.wParam);
}
