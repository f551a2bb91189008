/*
 * Precomputes the light for LightMap: LightCurve evaluates the falloff at a distance, and the
 * constructor samples it once at each offset from (0, 0) to (hw, hh) from the centre, with Rmax
 * the corner's distance.
 */
#include "texgen/light_map.h"

#include <cmath>

namespace {

class LightCurve {
public:
    LightCurve(double rmax, uint8_t falloff, uint8_t exponent)
        : rmax_(rmax), halfFalloff_(falloff * 0.5), exponent_(exponent), rmaxPower_(std::pow(rmax, double(exponent))) {}

    double at(double r) const {
        double fraction;
        if (std::isfinite(rmaxPower_) && rmaxPower_ > 0.0) {
            // Example: falloff 127, exponent 2 and r = Rmax / 8 give 1 - 63.5 / 64, about 0.008.
            fraction = std::pow(r, exponent_) * halfFalloff_ / rmaxPower_;
        } else {
            // Rmax^exponent overflows for large exponents and is 0^0 or 0/0
            // on a canvas under 2 x 2: the same ratio without the overflow.
            const double ratio = rmax_ > 0.0 ? r / rmax_ : 0.0;
            fraction = std::pow(ratio, exponent_) * halfFalloff_;
        }
        const double light = 1.0 - fraction;
        return light < 0.0 ? 0.0 : light;
    }

private:
    double rmax_;
    double halfFalloff_;
    double exponent_;
    double rmaxPower_;
};

}  // namespace

LightMap::LightMap(int32_t width, int32_t height, uint8_t falloff, uint8_t exponent)
    : frame_(width, height), quadrantWidth_(size_t(frame_.hw) + 1) {
    const double hw = frame_.hw, hh = frame_.hh;
    const LightCurve curve(std::sqrt(hw * hw + hh * hh), falloff, exponent);
    // One row per |y| and one column per |x|, row-major, which is how at() indexes it.
    quadrant_.resize(quadrantWidth_ * (size_t(frame_.hh) + 1));
    for (int32_t y = 0; y <= frame_.hh; ++y) {
        for (int32_t x = 0; x <= frame_.hw; ++x) {
            quadrant_[size_t(y) * quadrantWidth_ + size_t(x)] = curve.at(std::sqrt(double(x) * x + double(y) * y));
        }
    }
}
