/*
 * Turns scene bytes into an unbuilt Scene, refusing every load that is not whole with a message
 * naming the source; loadSceneFile reads the file, loads its bytes this way and only then fills
 * `out`.
 */
#include "app/scene_file_load.h"

#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "scene/source/scene_file.h"

std::unique_ptr<Scene> loadWholeScene(std::span<const uint8_t> bytes, const std::string& name, std::string& error) {
    // An empty file is what a save caught half-way often looks like; it
    // would load as a scene with nothing in it.
    if (bytes.empty()) {
        error = name + ": the file is empty";
        return nullptr;
    }
    // The loader takes the length as int32_t, and a larger size would not survive the cast below.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = name + ": too large for scene data";
        return nullptr;
    }
    OperationRegistry registry;
    SceneLoadProblems problems;
    std::unique_ptr<Scene> scene = loadScene(registry, bytes.data(), int32_t(bytes.size()), &problems);
    // Each problem is checked only after loadScene returns, so a refused load has still printed
    // its log.
    if (problems.stopped) {
        error = name + ": the scene data is malformed; loading stopped early";
        return nullptr;
    }
    if (problems.skippedOperations > 0) {
        error = name + ": " + std::to_string(problems.skippedOperations) +
                " operation record(s) of unknown types in the scene data";
        return nullptr;
    }
    return scene;
}

bool loadSceneFile(const std::string& path, LoadedSceneFile& out, std::string& error) {
    SceneFile file;
    if (!readSceneFile(path, file, error)) return false;
    std::unique_ptr<Scene> scene = loadWholeScene(file.bytes, path, error);
    if (!scene) return false;
    out.scene = std::move(scene);
    // The file's own timeline is copied; with none, the intro's is used.
    out.timeline = file.timeline ? *file.timeline : introTimeline();
    return true;
}
