#pragma once

#include <cstdint>

// Whatever draws a frame at t seconds since the loop started.
class RenderCallback {
public:
    virtual void render(float t) = 0;

protected:
    // Never deleted through this interface (the intro lives until the end).
    ~RenderCallback() = default;
};

void setFrameRenderCallback(RenderCallback* callback);

// Seconds since `start`, from a high-resolution counter. The counter source
// can be replaced for tests.
class Timer {
public:
    using Counter = int64_t (*)();
    Timer();
    Timer(Counter counter, Counter frequency) : counter_(counter), frequency_(frequency) {}

    void start();
    double elapsed();

    int64_t nowCount = 0;
    int64_t countsPerSecond = 1;
    int64_t startCount = 0;

private:
    Counter counter_;
    Counter frequency_;
};

constexpr double kRunSeconds = 30.0;
constexpr uint32_t kFpsWindowFrames = 256;
constexpr uint8_t kEscapeKey = 27;

// State of one run of the loop. The frame rate shown is averaged over a
// window of up to 256 frames that restarts every 256 frames.
struct FrameLoopState {
    float fpsBase = 0.0f;
    uint32_t frames = 0;
    bool done = false;
};

enum class FrameAction { Poll, Stop, Draw };
struct FrameInfo {
    double t = 0.0;
    double fps = 0.0;
};

// What to do once the message queue is empty: nothing while minimised (no
// end condition is tested then), stop on Esc, otherwise draw the frame whose
// time and rate are filled in; `done` is set by the first frame past 30 s.
FrameAction prepareFrame(FrameLoopState& state, Timer& timer, bool active, bool escapeDown, FrameInfo& info);

// Runs until quit, Esc or the end of the run, then shuts the window down.
// Returns the last message's parameter.
int runFrameLoop();
