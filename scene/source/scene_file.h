#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/timeline.h"

// A scene as a maker keeps it: the bytes the program embeds and, when its
// source gives one, the camera timeline.
struct SceneFile {
    std::vector<uint8_t> bytes;
    std::optional<Timeline> timeline;
};

// Reads a scene file, bytes or source (told apart by content). On failure
// returns false with a message naming the file (for a source: file:line:column,
// what was expected, the line and a caret under the place).
bool readSceneFile(const std::string& path, SceneFile& out, std::string& error);
