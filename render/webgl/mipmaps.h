#pragma once

#include <cstdint>
#include <vector>

// The mipmap chain the desktop path gets from gluBuild2DMipmaps, built here
// because WebGL's generateMipmap filters as it likes: a size that is not a
// power of two is first scaled to the nearest one (3 rounds up to 4, 5 down
// to 4), then each level halves the one above with a 2 x 2 box whose sum is
// rounded ((a + b + c + d + 2) / 4), down to 1 x 1. A side that has reached
// 1 averages pairs along the other.
struct MipLevel {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width x height pixels, bytes R, G, B, A
};

std::vector<MipLevel> buildMipmaps(int32_t width, int32_t height, const uint8_t* rgba);

// GLU's choice of side for a texture of `size` texels.
int32_t nearestPowerOfTwo(int32_t size);
