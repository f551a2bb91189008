#include "texgen/light_map.h"
#include "texgen/pixel_arithmetic.h"
#include "texgen/row_bands.h"
#include "texgen/texture_operations.h"

void LightSpot::apply() {
    const LightMap light(canvas->width, canvas->height, falloff, exponent);
    forEachRowBand(canvas->height, [&](int32_t firstRow, int32_t endRow) {
        for (int32_t y = firstRow; y < endRow; ++y) {
            for (int32_t x = 0; x < canvas->width; ++x) {
                // L is in 0..1 here, kept in double: unlike BumpLight's it is
                // never rounded to a float.
                const double l = light.at(x, y);
                Pixel p = colour & 0xFF000000u;
                for (int c = 0; c < 3; ++c) p |= uint32_t(double(channel(colour, c)) * l) << (8 * c);
                canvas->at(x, y) = p;
            }
        }
    });
}
