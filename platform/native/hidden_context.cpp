#include "platform/native/hidden_context.h"

#include "platform/native/offscreen_framebuffer.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The framebuffer object of a hidden context; 0 for the intro's window.
uint32_t hiddenFramebuffer = 0;

}  // namespace

namespace native {

bool drawsOffscreen() { return hiddenFramebuffer != 0; }

void forgetOffscreenFramebuffer() { hiddenFramebuffer = 0; }

}  // namespace native

bool createHiddenGLContext(int width, int height, std::string& error) {
    if (!native::createHiddenWindow(width, height, error)) return false;
    if (!createGLContext(PixelFormat{}, error)) return false;
    hiddenFramebuffer = native::bindOffscreenFramebuffer(width, height, error);
    return hiddenFramebuffer != 0;
}

}  // namespace platform
