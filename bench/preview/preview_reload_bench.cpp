// The preview's reload latency: from writing a changed scene file to the
// first frame drawn from it, in an 800 x 600 window, with the embedded scene
// (saved alternately as it is and with one texture colour changed). The
// frames and the looks at the file follow vorn preview's pace; each save
// comes a while after the last, at no particular phase of either.
//
// usage: preview_reload_bench [--saves N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/gl_window.h"
#include "app/timeline_frame.h"
#include "data/data.h"
#include "platform/platform.h"
#include "base/thread.h"
#include "render/direct_gl.h"
#include "tools/preview/preview_run.h"
#include "tools/preview/preview_scene.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrameMoment = 5.0;
// A while between saves, and odd, so that saves fall at every phase of the
// frames and looks.
constexpr double kSecondsBetweenSaves = 0.237;

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reading a pixel back waits until the driver has drawn the frame.
void finishDrawing() {
    unsigned char pixel[4];
    directgl::readPixels(1, 1, pixel);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The preview's frame: messages, a look at the file when one is due, the
// picture, the swap, and the wait for the next frame.
struct Frames {
    explicit Frames(PreviewScene& shown) : scene(shown) {}

    PreviewScene& scene;
    Timer timer;
    double nextLook = 0;
    double buildSeconds = 0;  // of the last reload

    void frame() {
        const double start = timer.elapsed();
        platform::Message message;
        while (platform::peekMessage(message)) windowProc(message);
        if (start >= nextLook) {
            nextLook = start + kPreviewLookSeconds;
            const int builds = scene.builds();
            scene.reloadIfChanged();
            if (scene.builds() != builds) buildSeconds = timer.elapsed() - start;
        }
        renderTimelineFrame(scene.timeline(), float(kFrameMoment));
        platform::swapBuffers();
        finishDrawing();
        const double left = kPreviewFrameSeconds - (timer.elapsed() - start);
        if (left > 0) platform::sleepMilliseconds(int32_t(left * 1000));
    }
};

}  // namespace

int main(int argc, char** argv) {
    int saves = 20;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--saves") && i + 1 < argc) {
            saves = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: preview_reload_bench [--saves N]\n");
            return 2;
        }
    }
    std::string error;
    if (!platform::createWindow("preview reload bench", kWidth, kHeight, false, error) ||
        !platform::createGLContext(platform::PixelFormat{}, error)) {
        std::fprintf(stderr, "preview_reload_bench: %s\n", error.c_str());
        return 1;
    }
    platform::showWindow();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorn-preview-reload-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "scene.bin").string();
    const std::vector<uint8_t> original(sceneBytes().begin(), sceneBytes().end());
    std::vector<uint8_t> changed = original;
    changed[0x17] ^= 0x80;  // texture 0's first colour
    save(path, original);

    std::vector<double> latencies;
    std::vector<double> builds;
    {
        PreviewScene scene(path);
        if (!scene.load(error)) {
            std::fprintf(stderr, "preview_reload_bench: %s\n", error.c_str());
            return 1;
        }
        Frames frames(scene);
        frames.timer.start();
        for (int i = 0; i < saves; ++i) {
            const double waitUntil = frames.timer.elapsed() + kSecondsBetweenSaves;
            while (frames.timer.elapsed() < waitUntil) frames.frame();
            const int before = scene.builds();
            save(path, i % 2 == 0 ? changed : original);
            const double written = frames.timer.elapsed();
            while (scene.builds() == before) frames.frame();
            latencies.push_back(frames.timer.elapsed() - written);
            builds.push_back(frames.buildSeconds);
        }
    }
    std::filesystem::remove_all(folder);
    platform::destroyGLContext();
    platform::destroyWindow();

    std::printf("reload latency, write to the first frame drawn from the new scene (embedded scene, %d saves): "
                "median %.1f ms, min %.1f ms, max %.1f ms\n",
                saves, median(latencies) * 1000, *std::min_element(latencies.begin(), latencies.end()) * 1000,
                *std::max_element(latencies.begin(), latencies.end()) * 1000);
    std::printf("of which read, load and build (the old scene's textures and buffers given back): median %.1f ms (the rest: waiting for the "
                "next look at the file, every %.0f ms, and drawing the frame)\n",
                median(builds) * 1000, kPreviewLookSeconds * 1000);
    return 0;
}
