#pragma once

#include <cstdint>

// Surface settings an object names by `id`. Status bits: 0x01 smooth shading
// (with 0x04), 0x02 colour present, 0x04 lighting, 0x10 texture1 present,
// 0x20 texture2 present (sphere-mapped on the second unit).
struct Material {
    static constexpr uint32_t kDefaultColour = 0xFFFFFFFF;
    static constexpr uint8_t kNoTexture = 0xFF;

    uint8_t id = 0;
    uint8_t status = 0;
    uint32_t colour = kDefaultColour;  // stored only; drawing ignores it
    uint8_t texture1 = kNoTexture;
    uint8_t texture2 = kNoTexture;
};
