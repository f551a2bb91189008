#pragma once

#include <cstdint>
#include <string>

// A framebuffer object with a colour and a 16-bit depth renderbuffer, bound
// for drawing and reading in the current context: the hidden contexts of the
// tools draw here, so reading pixels back never depends on a window being
// mapped.
namespace platform::native {

// Returns the framebuffer's name, or 0 with `error` set when the driver has
// no framebuffer objects or the result is incomplete.
uint32_t bindOffscreenFramebuffer(int width, int height, std::string& error);

}  // namespace platform::native
