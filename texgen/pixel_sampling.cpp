/*
 * Samples a canvas between pixels for Twirl: fraction255 gives each axis an 8-bit weight, and
 * bilinearSample blends the four neighbours with weightColour and addSaturate.
 */
#include "texgen/pixel_sampling.h"

#include <cmath>

#include "texgen/pixel_arithmetic.h"

int32_t fraction255(float v) {
    const double whole = std::floor(double(v));
    return int32_t((double(v) - whole) * 255.0);
}

Pixel bilinearSample(const Canvas& canvas, float sx, float sy) {
    const int32_t fx = fraction255(sx), fy = fraction255(sy);
    const int32_t i = int32_t(sy) * canvas.width + int32_t(sx);
    const Pixel* p = canvas.pixels.get();
    // With fx = fy = 127 the four weights are 64, 63, 63 and 63, which sum to 253.
    const Pixel p00 = weightColour(p[i], ((255 - fx) * (255 - fy)) >> 8);
    const Pixel p10 = weightColour(p[i + 1], ((255 - fy) * fx) >> 8);
    const Pixel p01 = weightColour(p[i + canvas.width], ((255 - fx) * fy) >> 8);
    const Pixel p11 = weightColour(p[i + canvas.width + 1], (fx * fy) >> 8);
    return addSaturate(addSaturate(p00, p10), addSaturate(p01, p11));
}
