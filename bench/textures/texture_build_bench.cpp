// Times the build of the embedded scene's textures, the whole start-up
// texture work, and checks that the pixels are still the pinned ones.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "data/data.h"
#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "texgen/noise.h"
#include "texgen/texture_def.h"

namespace {

// FNV-1a of each texture's pixels as built when they were first checked by
// eye; the same figures are pinned in the unit tests.
constexpr uint64_t kPinnedHashes[] = {0x8ada63337dbb1f79ull, 0x08f6ad2e919e24bcull, 0x9c735bed0a722325ull,
                                      0xcfef9b7868322325ull};

uint64_t fnv1a(const Canvas& canvas) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(canvas.pixels.get());
    for (size_t i = 0; i < size_t(canvas.pixelCount()) * 4; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// The loader prints the start-up log; a benchmark has no use for it.
std::unique_ptr<Scene> loadQuietly(const OperationRegistry& registry, SceneLoadProblems& problems) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    auto scene = loadScene(registry, sceneBytes().data(), int32_t(sceneBytes().size()), &problems);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(devNull);
    close(saved);
    return scene;
}

// Kept out of line so callgrind can count this function alone.
__attribute__((noinline)) void buildSceneTextures(Scene& scene) {
    restartNoise();
    for (const auto& texture : scene.textures) texture->build();
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 20;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
            iterations = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: texture_build_bench [--iterations N]\n");
            return 2;
        }
    }
    OperationRegistry registry;
    SceneLoadProblems problems;
    const std::unique_ptr<Scene> scene = loadQuietly(registry, problems);
    if (problems.any() || scene->textures.count() != 4) {
        std::fprintf(stderr, "texture_build_bench: the embedded scene did not load cleanly\n");
        return 1;
    }

    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        buildSceneTextures(*scene);
        times.push_back(millisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("texture build (4 textures): min %.2f ms, median %.2f ms over %d builds\n", times.front(),
                times[times.size() / 2], iterations);

    // One texture at a time, in data order, from the start state each time.
    restartNoise();
    for (int32_t i = 0; i < scene->textures.count(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        scene->textures[i]->build();
        std::printf("  texture %d (%d x %d): %.2f ms\n", i, int(scene->textures[i]->width),
                    int(scene->textures[i]->height), millisecondsSince(start));
    }

    bool same = true;
    for (int32_t i = 0; i < scene->textures.count(); ++i) same &= fnv1a(*scene->textures[i]->canvas) == kPinnedHashes[i];
    std::printf("pixels: %s\n", same ? "identical to the pinned textures" : "CHANGED");
    return same ? 0 : 1;
}
