/*
 * Combines two canvases pixel by pixel into a destination by one of four blend modes; any other
 * mode value copies `a`. Pixel i is written from pixel i of both inputs, so the destination may be
 * `a` itself.
 */
#include "texgen/blend.h"

#include "texgen/pixel_arithmetic.h"

namespace {

template <class Blend>
void combinePixels(Canvas& destination, const Canvas& a, const Canvas& b, Blend blend) {
    // The count is the destination's; `a` and `b` must hold at least as many pixels.
    const int32_t count = destination.pixelCount();
    Pixel* out = destination.pixels.get();
    const Pixel* pa = a.pixels.get();
    const Pixel* pb = b.pixels.get();
    for (int32_t i = 0; i < count; ++i) out[i] = blend(pa[i], pb[i]);
}

}  // namespace

void combine(Canvas& destination, const Canvas& a, const Canvas& b, uint32_t blendMode) {
    // A value with no enumerator, such as 5, takes the default branch.
    switch (BlendMode(blendMode)) {
    case BlendMode::Replace: combinePixels(destination, a, b, [](Pixel, Pixel pb) { return pb; }); break;
    case BlendMode::Add: combinePixels(destination, a, b, addSaturate); break;
    case BlendMode::Subtract: combinePixels(destination, a, b, subtractSaturate); break;
    case BlendMode::Multiply: combinePixels(destination, a, b, multiplyChannels); break;
    default: combinePixels(destination, a, b, [](Pixel pa, Pixel) { return pa; }); break;
    }
}
