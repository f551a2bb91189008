#pragma once

#include <cstdint>

// Surface settings an object names by `id`.
struct Material {
    static constexpr uint32_t kDefaultColour = 0xFFFFFFFF;
    static constexpr uint8_t kNoTexture = 0xFF;

    // Status bits: what the record holds and how the drawing uses it.
    static constexpr uint8_t kSmoothShading = 0x01;  // only with kLighting
    static constexpr uint8_t kHasColour = 0x02;
    static constexpr uint8_t kLighting = 0x04;
    static constexpr uint8_t kHasTexture1 = 0x10;
    static constexpr uint8_t kHasTexture2 = 0x20;     // sphere-mapped on the second unit

    uint8_t id = 0;
    uint8_t status = 0;
    uint32_t colour = kDefaultColour;  // stored only; drawing ignores it
    uint8_t texture1 = kNoTexture;
    uint8_t texture2 = kNoTexture;
};
