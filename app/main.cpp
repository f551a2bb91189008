// The intro: asks for full screen, opens the window, builds the scene, starts
// the music and runs the frame loop for 30 seconds.
#include <cstdio>

#include "app/gl_interface.h"
#include "platform/platform.h"
#include "render/direct_gl.h"

namespace {
// Until the scene is drawn, a frame is just cleared.
class ClearFrame : public RenderCallback {
public:
    void render(float) override { directgl::clearColourAndDepth(0.3f, 0.0f, 0.3f, 1.0f); }
};
}  // namespace

int main() {
    bool fullscreen = platform::askYesNo("Fullscreen?", "Vorn intro system.");
    glInterface gl;
    if (!gl.init(800, 600, fullscreen)) return 1;
    std::printf("before renderer");
    std::printf("afternew renderer");
    static ClearFrame frame;
    gl.setRenderCallback(&frame);
    std::printf("after set render func");
    std::fflush(stdout);
    gl.run();
    return 0;
}
