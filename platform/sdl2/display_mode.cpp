/*
 * Records the mode changeDisplayMode asks for and applies it only once a full-screen window
 * exists; restoreDisplayMode leaves full screen and clears the request.
 */
#include "platform/platform.h"
#include "platform/sdl2/sdl_video.h"

namespace platform {
namespace {

bool fullscreenRequested = false;
SDL_DisplayMode requestedMode{};

}  // namespace

namespace sdl {
void applyRequestedDisplayMode(SDL_Window* window) {
    if (!fullscreenRequested) return;
    SDL_DisplayMode closest;
    // SDL picks the nearest mode that display 0 offers; when it finds none, the window keeps the
    // current mode.
    if (SDL_GetClosestDisplayMode(0, &requestedMode, &closest)) SDL_SetWindowDisplayMode(window, &closest);
}
}  // namespace sdl

bool changeDisplayMode(int width, int height, int bitsPerPixel) {
    // Nothing changes yet: the full-screen window brings the mode with it.
    fullscreenRequested = true;
    requestedMode = SDL_DisplayMode{};
    // 24 or 32 bits ask for 8 bits per channel, anything lower for 565.
    requestedMode.format = bitsPerPixel >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    requestedMode.w = width;
    requestedMode.h = height;
    return true;
}

void restoreDisplayMode() {
    SDL_Window* window = sdl::currentWindow();
    if (window && fullscreenRequested) SDL_SetWindowFullscreen(window, 0);
    fullscreenRequested = false;
}

}  // namespace platform
