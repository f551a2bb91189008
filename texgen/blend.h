#pragma once

#include <cstdint>

#include "texgen/canvas.h"

// How a layer's scratch canvas goes into the texture's result.
enum class BlendMode : uint32_t {
    Replace = 0,
    Add = 1,
    Subtract = 2,  // result minus scratch
    Multiply = 3,
    // 4-7 name no mode: the result stays as it is.
};

// Sets every pixel i of `destination` from pixel i of `a` and of `b` by the
// blend mode. The texture build passes its result canvas as both
// `destination` and `a`.
void combine(Canvas& destination, const Canvas& a, const Canvas& b, uint32_t blendMode);
