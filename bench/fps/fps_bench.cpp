// Frames per second of the intro in an 800 x 600 window: N frames of the
// Intro's render at times spread over the whole 30 seconds (both shots), then
// N frames that only clear and swap, in the same window and context. The
// ratio is what the scene costs over the bare frame on this display and
// driver. The intro itself cannot be told to draw a fixed number of frames,
// hence this program; the frame is the one the frame loop draws (pump the
// messages, render(t), swap).
//
// usage: fps_bench [--frames N]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/gl_window.h"
#include "app/intro.h"
#include "platform/platform.h"
#include "render/direct_gl.h"
#include "render/gl/gl_renderer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kIntroSeconds = 30.0;

void pumpMessages() {
    platform::Message message;
    while (platform::peekMessage(message)) windowProc(message);
}

// Reading a pixel back waits until the driver has drawn every queued frame,
// so no frame is left uncounted when the clock stops.
void finishDrawing() {
    unsigned char pixel[4];
    directgl::readPixels(1, 1, pixel);
}

template <typename Frame>
double framesPerSecond(int frames, Frame frame) {
    finishDrawing();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        pumpMessages();
        frame(i);
        platform::swapBuffers();
    }
    finishDrawing();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return frames / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: fps_bench [--frames N]\n");
            return 2;
        }
    }
    // The window layer and the scene build print the start-up log.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    if (!createGLWindow("Vorn fps bench", kWidth, kHeight, 32, false)) return 1;
    static GLRenderer glRenderer(false);
    setRenderer(&glRenderer);
    static Intro intro;
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(devNull);
    close(savedStdout);

    // A few frames first: the driver compiles its shaders on first use.
    framesPerSecond(10, [](int i) { intro.render(float(i)); });
    const double introFps =
        framesPerSecond(frames, [frames](int i) { intro.render(float(kIntroSeconds * i / frames)); });
    const double emptyFps = framesPerSecond(frames, [](int) { directgl::clearColourAndDepth(0, 0, 0, 1); });
    destroyGLWindow();

    std::printf("intro frames:  %8.1f fps (%d frames over both shots)\n", introFps, frames);
    std::printf("empty frames:  %8.1f fps (clear and swap only)\n", emptyFps);
    std::printf("intro / empty: %8.3f\n", introFps / emptyFps);
    return 0;
}
