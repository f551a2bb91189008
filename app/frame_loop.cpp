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
    info.fps = double(state.frames) / (info.t - state.fpsBase);
    if (info.t > kRunSeconds) state.done = true;
    return FrameAction::Draw;
}

int runFrameLoop() {
    Timer timer;
    timer.start();
    FrameLoopState state;
    platform::Message message;
    char title[256];
    for (;;) {
        if (platform::peekMessage(message)) {
            if (message.type == platform::MessageType::Quit) break;
            windowProc(message);
            continue;
        }
        FrameInfo info;
        FrameAction action = prepareFrame(state, timer, glWindow.active, escapeRequested(), info);
        if (action == FrameAction::Poll) continue;
        if (action == FrameAction::Stop) break;
        std::snprintf(title, sizeof title, "time: %f, fps: %f", info.t, info.fps);
        platform::setWindowTitle(title);
        if (renderCallback) renderCallback->render(float(info.t));
        state.frames++;
        platform::swapBuffers();
        if (state.done) break;
    }
    destroyGLWindow();
    return int(message.wParam);
}
