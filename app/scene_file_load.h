#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "scene/scene.h"
#include "scene/timeline.h"

// Loads scene data into a Scene, not yet built. A load that had to leave
// anything out (data cut short, operations of unknown types) is refused: a
// tool showing half a scene would hide the fault. The loader's log goes to
// stdout and its diagnostics to stderr, as always; `error` names `name`.
std::unique_ptr<Scene> loadWholeScene(std::span<const uint8_t> bytes, const std::string& name, std::string& error);

// A scene file (bytes or source) read and loaded, with the camera timeline
// it gives, or the intro's when it gives none.
struct LoadedSceneFile {
    std::unique_ptr<Scene> scene;
    Timeline timeline;
};
// False, with the reader's or the loader's message, when the file cannot be
// read, does not compile, or does not load whole.
bool loadSceneFile(const std::string& path, LoadedSceneFile& out, std::string& error);
