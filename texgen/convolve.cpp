#include <vector>

#include "scene_model/operation_parameters.h"
#include "texgen/pixel_arithmetic.h"
#include "texgen/pixel_sampling.h"
#include "texgen/row_bands.h"
#include "texgen/texture_operations.h"

namespace {

// One colour channel of the pass's source as floats: the channel times its
// weight is then one float multiply, the same rounding as the original's
// vector of weighted channels, and a row of sums vectorises.
using ChannelPlane = std::vector<float>;

// The nine weighted neighbours added in reading order from 0, in float.
inline float weightedSum(const float* up, const float* middle, const float* down, int32_t left, int32_t centre,
                         int32_t right, const Vec3 (&kernel)[3]) {
    float sum = 0.0f;
    sum += up[left] * kernel[0].x;
    sum += up[centre] * kernel[0].y;
    sum += up[right] * kernel[0].z;
    sum += middle[left] * kernel[1].x;
    sum += middle[centre] * kernel[1].y;
    sum += middle[right] * kernel[1].z;
    sum += down[left] * kernel[2].x;
    sum += down[centre] * kernel[2].y;
    sum += down[right] * kernel[2].z;
    return sum;
}

}  // namespace

void Convolve::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    passes = readParameter<kParameters, 0>(reader, presence);
    wrap = readParameter<kParameters, 1>(reader, presence);
    kernel[0] = readParameter<kParameters, 2>(reader, presence);
    kernel[1] = readParameter<kParameters, 3>(reader, presence);
    kernel[2] = readParameter<kParameters, 4>(reader, presence);
}

void Convolve::apply() {
    const int32_t width = canvas->width, height = canvas->height;
    if (width <= 0 || height <= 0) return;
    auto resolve = [this](int32_t k, int32_t n) { return wrap ? wrapIndex(k, n) : clampIndex(k, n); };
    // Each plane has a border of one pixel that the edge rule fills, so that
    // every pixel finds its nine neighbours in place.
    const int32_t stride = width + 2;
    const size_t count = size_t(stride) * size_t(height + 2);
    ChannelPlane planes[3] = {ChannelPlane(count), ChannelPlane(count), ChannelPlane(count)};

    for (int32_t pass = 0; pass < passes; ++pass) {
        // The source of this pass; the next pass starts from its result.
        const int32_t left = resolve(-1, width), right = resolve(width, width);
        for (int32_t y = -1; y <= height; ++y) {
            const Pixel* source = &canvas->at(0, resolve(y, height));
            for (int c = 0; c < 3; ++c) {
                float* out = planes[c].data() + size_t(y + 1) * size_t(stride) + 1;
                for (int32_t x = 0; x < width; ++x) out[x] = float(channel(source[x], c));
                out[-1] = float(channel(source[left], c));
                out[width] = float(channel(source[right], c));
            }
        }

        forEachRowBand(height, [&](int32_t firstRow, int32_t endRow) {
            std::vector<float> sums[3] = {std::vector<float>(size_t(width)), std::vector<float>(size_t(width)),
                                          std::vector<float>(size_t(width))};
            for (int32_t y = firstRow; y < endRow; ++y) {
                for (int c = 0; c < 3; ++c) {
                    // Row y of the plane is the row above pixel row y; column
                    // 0 is the one left of pixel column 0.
                    const float* up = planes[c].data() + size_t(y) * size_t(stride) + 1;
                    const float* middle = up + stride;
                    const float* down = middle + stride;
                    float* out = sums[c].data();
                    for (int32_t x = 0; x < width; ++x) out[x] = weightedSum(up, middle, down, x - 1, x, x + 1, kernel);
                }
                Pixel* row = &canvas->at(0, y);
                for (int32_t x = 0; x < width; ++x) row[x] = vectorToColour(Vec3(sums[0][size_t(x)], sums[1][size_t(x)], sums[2][size_t(x)]));
            }
        });
    }
}
