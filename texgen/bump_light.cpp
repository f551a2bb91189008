#include "texgen/light_map.h"
#include "texgen/pixel_arithmetic.h"
#include "texgen/row_bands.h"
#include "texgen/texture_operations.h"

namespace {

// The centre of the 3 x 3 neighbourhood stays one pixel inside every edge.
// Under 3 pixels there is no inside, and no relief along that axis.
int32_t neighbourhoodCentre(int32_t k, int32_t n) {
    if (n < 3) return k;
    return k < 1 ? 1 : (k > n - 2 ? n - 2 : k);
}

}  // namespace

void BumpLight::apply() {
    const int32_t width = canvas->width, height = canvas->height;
    const std::unique_ptr<Canvas> copy = canvas->copy();
    const Canvas& source = *copy;
    const LightMap light(width, height, falloff, exponent);

    forEachRowBand(height, [&](int32_t firstRow, int32_t endRow) {
        for (int32_t y = firstRow; y < endRow; ++y) {
            const int32_t row = neighbourhoodCentre(y, height);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t col = neighbourhoodCentre(x, width);
                const int32_t gx = width < 3 ? 0 : brightnessDifference(source.at(col + 1, row), source.at(col - 1, row));
                const int32_t gy = height < 3 ? 0 : brightnessDifference(source.at(col, row + 1), source.at(col, row - 1));
                // A deflected position off the canvas takes its light from
                // column 0 or row 0, not from the nearest edge.
                int32_t lx = col - 8 * gx;
                if (lx < 0 || lx >= width) lx = 0;
                int32_t ly = row - 8 * gy;
                if (ly < 0 || ly >= height) ly = 0;
                canvas->at(x, y) = scaleColour(source.at(col, row), float(light.at(lx, ly)));
            }
        }
    });
}
