#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/source/scene_file.h"
#include "scene/source/scene_records.h"
#include "scene/timeline.h"

// Compiles scene source text (the format: scene/source/README.md) into the
// model and the timeline it gives, if any. On failure returns false with
// `error` holding "FILE:LINE:COLUMN: error: what was expected", the line and
// a caret under the place (formatSourceError, no final line break), and
// leaves the outputs as they were.
bool parseSceneSource(std::string_view text, std::string_view fileName, SceneModel& model,
                      std::optional<Timeline>& timeline, std::string& error);

// The same, down to the bytes: fills `out.bytes` and `out.timeline`.
bool compileSceneSource(std::string_view text, std::string_view fileName, SceneFile& out, std::string& error);
