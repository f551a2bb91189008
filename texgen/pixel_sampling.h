#pragma once

#include <cstdint>

#include "math/vec3.h"
#include "texgen/canvas.h"

// Sampling routines of Twirl and Convolve.

// (v - floor(v)) * 255 in double, truncated: 0 to 254.
int32_t fraction255(float v);

// The four pixels around (sx, sy) weighted by 8-bit bilinear weights, whose
// sum stays below 256, so a sample comes out slightly darker than its pixels.
// Alpha is not weighted: it is the saturated sum of the four alphas. The
// caller keeps 0 <= sx < width - 1 and 0 <= sy < height - 1.
Pixel bilinearSample(const Canvas& canvas, float sx, float sy);

// A channel sum clamped to 0..255 and truncated. NaN (from a NaN weight in
// the data) falls to 0 like a negative sum.
inline uint32_t clampedChannel(float v) {
    if (v >= 255.0f) return 255;
    if (v > 0.0f) return uint32_t(v);
    return 0;
}

// Each component clamped to 0..255 and truncated; alpha 0.
inline Pixel vectorToColour(const Vec3& v) {
    return clampedChannel(v.x) | clampedChannel(v.y) << 8 | clampedChannel(v.z) << 16;
}

// Edge rules for an index k from -1 to n into n pixels.
inline int32_t clampIndex(int32_t k, int32_t n) { return k < 0 ? 0 : (k > n - 1 ? n - 1 : k); }
inline int32_t wrapIndex(int32_t k, int32_t n) { return ((k % n) + n) % n; }
