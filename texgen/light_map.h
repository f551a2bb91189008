#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Centred coordinates of the light operations: pixel (col, row) sits at
// (col - width / 2, row - height / 2), so the light is brightest at pixel
// (width / 2, height / 2). The original wrote its centred positions to
// consecutive indices, which lines up with the canvas only for even sizes
// (all the scene uses); giving every pixel its own position agrees with it
// there and keeps odd sizes square and fully written.
struct CentredFrame {
    explicit CentredFrame(int32_t width, int32_t height) : hw(width / 2), hh(height / 2) {}
    int32_t hw, hh;
};

// The light L of BumpLight and LightSpot at every pixel: 1 - (r^exponent *
// falloff * 0.5) / Rmax^exponent, at least 0, with r the distance from the
// centre and Rmax that of the corner (hw, hh). L depends on |x| and |y|
// only, so one quadrant is worked out and mirrored.
class LightMap {
public:
    LightMap(int32_t width, int32_t height, uint8_t falloff, uint8_t exponent);

    double at(int32_t col, int32_t row) const {
        const int32_t x = col - frame_.hw, y = row - frame_.hh;
        return quadrant_[size_t(y < 0 ? -y : y) * quadrantWidth_ + size_t(x < 0 ? -x : x)];
    }

private:
    CentredFrame frame_;
    size_t quadrantWidth_;
    std::vector<double> quadrant_;
};
