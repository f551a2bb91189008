#pragma once

#include <cstdint>

#include "math/vec3.h"
#include "base/byte_array.h"

// A camera shot: the objects it shows, by position in the Scene's `objects`
// list (not by object id). The data carries no camera; the intro's timeline
// sets `eye`, `centre` and `up` before each frame.
struct View {
    static constexpr uint32_t kDefaultColour = 0x00FF00FF;

    uint8_t id = 0;  // not used to find the view
    uint8_t status = 0;
    float viewValue = 0.0f;                 // stored only; drawing ignores it
    uint32_t viewColour = kDefaultColour;  // stored only; drawing ignores it
    ByteArray objectIndices;
    Vec3 eye{0, 0, 0};
    Vec3 centre{0, 0, 0};
    Vec3 up{0, 0, 0};
};
