/*
 * Forwards each glInterface call to the window or frame-loop functions; the window init opens is
 * destroyed when run's loop ends.
 */
#include "app/gl_interface.h"

#include "app/gl_window.h"
#include "base/console_text.h"

bool glInterface::init(int width, int height, bool fullscreen) {
    consoleText("glInterface init\n");
    return createGLWindow("hej", width, height, 32, fullscreen);
}

void glInterface::setRenderCallback(RenderCallback* callback) { setFrameRenderCallback(callback); }

int glInterface::run() { return runFrameLoop(); }
