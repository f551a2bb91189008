#pragma once

#include "app/frame_loop.h"

// The start-up facade main talks to: window, render callback, frame loop.
class glInterface {
public:
    bool init(int width, int height, bool fullscreen);
    void setRenderCallback(RenderCallback* callback);
    int run();
};
