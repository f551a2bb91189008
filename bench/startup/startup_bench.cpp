// The intro's start-up work in main's order, each phase timed on its own:
// loading the embedded scene, building its textures (with the uploads),
// building its objects (with the buffer uploads), loading the embedded song
// and mixing the two-second ring before the device starts. The renderer is
// the real GLRenderer on a hidden context, so uploads cost what they cost.
//
// usage: startup_bench [--iterations N]
// Each phase is one out-of-line function (phaseScene, phaseTextures, ...) so
// that callgrind can count one of them alone (bench/run does).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "platform/platform.h"
#include "render/gl/gl_renderer.h"
#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_uploads.h"
#include "texgen/noise.h"

namespace {

constexpr int32_t kAudioRate = 44100;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The loader and the builds print the start-up log; it would be timed too.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

__attribute__((noinline)) std::unique_ptr<Scene> phaseScene(const OperationRegistry& registry) {
    return loadScene(registry, sceneBytes().data(), int32_t(sceneBytes().size()));
}

__attribute__((noinline)) void phaseTextures(Scene& scene) { buildTextures(scene, *renderer()); }

__attribute__((noinline)) void phaseObjects(Scene& scene) { buildObjects(scene, *renderer()); }

__attribute__((noinline)) std::unique_ptr<Song> phaseSongLoad() {
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(songBytes(), "embedded song", error);
    if (!song) std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
    return song;
}

__attribute__((noinline)) bool phasePrefill(Song& song) {
    configureOutput(kAudioRate);
    return prepareSong(&song);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Phase {
    const char* name;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    int iterations = 10;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
            iterations = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: startup_bench [--iterations N]\n");
            return 2;
        }
    }
    std::string error;
    if (!platform::createHiddenGLContext(kWidth, kHeight, error)) {
        std::fprintf(stderr, "startup_bench: no GL context: %s\n", error.c_str());
        return 1;
    }
    Phase phases[] = {{"scene load", {}}, {"texture build", {}}, {"object build", {}},
                      {"song load", {}},  {"audio prefill", {}}};
    {
        QuietStdout quiet;
        static GLRenderer glRenderer(false);
        setRenderer(&glRenderer);
    }
    const OperationRegistry registry;
    for (int i = 0; i < iterations; ++i) {
        // Every iteration starts from the state a fresh process has.
        restartNoise();
        QuietStdout quiet;
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Scene> scene = phaseScene(registry);
        phases[0].ms.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        phaseTextures(*scene);
        phases[1].ms.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        phaseObjects(*scene);
        phases[2].ms.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        std::unique_ptr<Song> song = phaseSongLoad();
        phases[3].ms.push_back(millisecondsSince(start));
        if (!song) return 1;
        start = std::chrono::steady_clock::now();
        const bool prefilled = phasePrefill(*song);
        phases[4].ms.push_back(millisecondsSince(start));
        stopSong(song.get());
        if (!prefilled) return 1;
    }
    double total = 0;
    for (Phase& p : phases) {
        std::sort(p.ms.begin(), p.ms.end());
        const double median = p.ms[p.ms.size() / 2];
        total += median;
        std::printf("%-14s median %8.2f ms  (min %.2f ms, %d runs)\n", p.name, median, p.ms.front(), iterations);
    }
    std::printf("%-14s median %8.2f ms  (sum of the medians)\n", "start-up", total);
    return 0;
}
