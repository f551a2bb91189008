#include <emscripten.h>

#include "platform/platform.h"

EM_JS(void, vorn_enter_fullscreen, (), { Module.vorn.enterFullscreen(); });
EM_JS(void, vorn_leave_fullscreen, (), { Module.vorn.leaveFullscreen(); });

namespace platform {

// The canvas fills the screen instead of the screen changing its mode.
bool changeDisplayMode(int, int, int) {
    vorn_enter_fullscreen();
    return true;
}

void restoreDisplayMode() { vorn_leave_fullscreen(); }

}  // namespace platform
