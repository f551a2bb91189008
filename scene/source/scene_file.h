#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene/timeline.h"

// A scene as a maker keeps it: the bytes the program embeds and, when its
// source gives one, the camera timeline.
struct SceneFile {
    std::vector<uint8_t> bytes;
    std::optional<Timeline> timeline;
};

// Reads a scene file, bytes or source (told apart by content: see
// isSceneSource). On failure returns false with a message naming the file
// (for a source: file:line:column, what was expected, the line and a caret
// under the place: three lines). No message ends with a line break.
bool readSceneFile(const std::string& path, SceneFile& out, std::string& error);

// Whether a file's content is read as scene source: it holds no byte 0, and
// its first byte (after a UTF-8 byte order mark) is white space, '#', '/' or
// an ASCII letter. Scene bytes start with a chunk head, and the ids of every
// chunk the loader reads (0-4) are control characters, as is the embedded
// scene's first byte (0x01); a head also holds a 0 for any chunk under 256
// bytes. Everything else is bytes, and an empty file is an empty scene
// either way.
bool isSceneSource(std::span<const uint8_t> content);

// Writes `data` to `path` whole or not at all: into a temporary file beside
// it, then renamed over it (beside the file a link names, for a link). A
// device or a pipe, such as /dev/stdout, is written directly. False with a
// message naming the file.
bool writeFileWhole(const std::string& path, std::span<const uint8_t> data, std::string& error);
