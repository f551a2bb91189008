#include "app/gl_interface.h"

#include <cstdio>

#include "app/gl_window.h"

bool glInterface::init(int width, int height, bool fullscreen) {
    std::printf("glInterface init\n");
    return createGLWindow("hej", width, height, 32, fullscreen);
}

void glInterface::setRenderCallback(RenderCallback* callback) { setFrameRenderCallback(callback); }

int glInterface::run() { return runFrameLoop(); }
