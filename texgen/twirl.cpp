/*
 * Twists the image about its centre. Each pixel inside the radius min(hw, hh) takes a bilinear
 * sample at its own distance but at a rotated angle. Samples come from a copy taken first, so no
 * pixel reads one that is already twisted. Pixels at or past the radius are copied unchanged.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene_model/operation_parameters.h"
#include "texgen/light_map.h"
#include "texgen/pixel_sampling.h"
#include "texgen/row_bands.h"
#include "texgen/texture_operations.h"

void Twirl::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    // The byte is taken as signed: 200 gives -56, a twist the other way.
    angle = float(int8_t(readParameter<kParameters, 0>(reader, presence)));
}

void Twirl::apply() {
    const int32_t width = canvas->width, height = canvas->height;
    const std::unique_ptr<Canvas> copy = canvas->copy();
    const Canvas& source = *copy;
    const CentredFrame frame(width, height);
    const int32_t radius = std::min(frame.hw, frame.hh);
    // At r = 0 the squared twist is |angle| * pi / 64, so angle 40 gives about 1.96 radians.
    const double strength = std::sqrt(std::fabs(double(angle)) * 0.015625 * std::numbers::pi);

    forEachRowBand(height, [&](int32_t firstRow, int32_t endRow) {
        for (int32_t row = firstRow; row < endRow; ++row) {
            const double y = row - frame.hh;
            for (int32_t col = 0; col < width; ++col) {
                const double x = col - frame.hw;
                const double r = std::sqrt(x * x + y * y);
                Pixel& out = canvas->at(col, row);
                // When radius is 0, every pixel lands here, so the division below never sees 0.
                if (r >= radius) {
                    out = source.at(col, row);
                    continue;
                }
                double twist = strength * (radius - r) / radius;
                twist *= twist;
                const double theta = std::atan2(y, x);
                const float phi = float(angle >= 0.0f ? theta + twist : theta - twist);
                // C's cos and sin take the float angle widened to double.
                const float sx = float(std::cos(double(phi)) * r + frame.hw);
                const float sy = float(std::sin(double(phi)) * r + frame.hh);
                // The sample also reads one pixel right and one below, so sx and sy must stay
                // under width - 1 and height - 1.
                if (sx >= 0.0f && sx < float(width - 1) && sy >= 0.0f && sy < float(height - 1)) {
                    out = bilinearSample(source, sx, sy);
                } else {
                    // On canvases thousands of pixels wide the float rounding can
                    // reach the far edge itself; stay on the canvas.
                    out = source.at(std::clamp(int32_t(sx), 0, width - 1), std::clamp(int32_t(sy), 0, height - 1));
                }
            }
        }
    });
}
