#pragma once

#include <cstdint>

#include "texgen/canvas.h"
#include "texgen/truncate.h"

// Channel arithmetic on pixels. Every byte is worked on by itself; nothing
// carries from one byte into the next.

inline uint32_t channel(Pixel p, int index) { return (p >> (8 * index)) & 0xFF; }

// All four bytes, alpha included: min(255, a + b).
inline Pixel addSaturate(Pixel a, Pixel b) {
    // Add the low seven bits of every byte, then fill each byte whose top
    // bit overflowed with ones: a saturating add without per-byte branches.
    const uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    const uint32_t top = (a | b) & 0x80808080u;
    const uint32_t overflow = ((a & b) | (low & top)) & 0x80808080u;
    return (low | top) | ((overflow >> 7) * 0xFFu);
}

// All four bytes, alpha included: max(0, a - b).
inline Pixel subtractSaturate(Pixel a, Pixel b) {
    Pixel result = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t ca = channel(a, i), cb = channel(b, i);
        result |= (ca > cb ? ca - cb : 0) << (8 * i);
    }
    return result;
}

// Red, green, blue: (a * b) >> 8, so 255 * 255 gives 254. Alpha becomes 0.
inline Pixel multiplyChannels(Pixel a, Pixel b) {
    Pixel result = 0;
    for (int i = 0; i < 3; ++i) result |= ((channel(a, i) * channel(b, i)) >> 8) << (8 * i);
    return result;
}

// Red, green, blue times `factor`, truncated, keeping only the low 8 bits: no
// clamping, 200 * 1.5 gives 44. The product is formed in double, as the
// original's x87 code did, so a product just below a whole number never
// rounds up to it. Alpha stays.
inline Pixel scaleColour(Pixel p, float factor) {
    Pixel result = p & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t whole = uint32_t(truncateToInt32(double(channel(p, i)) * double(factor)));
        result |= (whole & 0xFF) << (8 * i);
    }
    return result;
}

// ((a.R + a.G + a.B) - (b.R + b.G + b.B)) / 3, truncated toward zero.
inline int32_t brightnessDifference(Pixel a, Pixel b) {
    const int32_t sumA = int32_t(channel(a, 0) + channel(a, 1) + channel(a, 2));
    const int32_t sumB = int32_t(channel(b, 0) + channel(b, 1) + channel(b, 2));
    return (sumA - sumB) / 3;
}

// Red, green, blue: (channel * weight) >> 8, low 8 bits kept. Alpha stays.
inline Pixel weightColour(Pixel p, int32_t weight) {
    Pixel result = p & 0xFF000000u;
    for (int i = 0; i < 3; ++i) result |= ((uint32_t(int32_t(channel(p, i)) * weight) >> 8) & 0xFF) << (8 * i);
    return result;
}
