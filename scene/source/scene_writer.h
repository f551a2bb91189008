#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scene/source/scene_records.h"
#include "scene/timeline.h"

struct SceneWriteOptions {
    // A comment on every block and record with the bytes it takes.
    bool sizes = false;
};

// The scene source of any bytes, and of the timeline when there is one.
// Compiling the text gives the same bytes back (and the same timeline).
std::string writeSceneSource(std::span<const uint8_t> bytes, const std::optional<Timeline>& timeline = std::nullopt,
                             const SceneWriteOptions& options = {});
std::string writeSceneSource(const SceneModel& model, const std::optional<Timeline>& timeline = std::nullopt,
                             const SceneWriteOptions& options = {});

// Names the source uses for the fields of the format (shared with the
// compiler, so that both spell them alike).
extern const char* const kBlendModeNames[4];  // blend modes 0-3
extern const char* const kTrackSlotNames[kTrackSlots];
