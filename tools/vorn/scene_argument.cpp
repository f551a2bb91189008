#include "tools/vorn/scene_argument.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/data.h"

args::Option sceneOption(const char*& path) { return args::text("--scene", path, "FILE"); }

bool readSceneArgument(const char* command, const char* path, SceneFile& scene) {
    if (!path) {
        const auto bytes = sceneBytes();
        scene.bytes.assign(bytes.begin(), bytes.end());
        scene.timeline.reset();
        return true;
    }
    std::string error;
    if (!readSceneFile(path, scene, error)) {
        // A source's error starts with FILE:LINE:COLUMN and carries its line
        // and caret; it is printed as it is, for editors to find the place.
        if (error.find('\n') == std::string::npos) {
            std::fprintf(stderr, "vorn %s: %s\n", command, error.c_str());
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return false;
    }
    if (scene.bytes.size() > size_t(INT32_MAX)) {
        std::fprintf(stderr, "vorn %s: %s is too large for a scene (%zu bytes)\n", command, path, scene.bytes.size());
        return false;
    }
    return true;
}
