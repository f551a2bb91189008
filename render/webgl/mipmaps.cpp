/*
 * Reproduces GLU's mipmap building on the CPU. buildMipmaps resamples an image whose sides are not
 * powers of two with scaleImage's area average, then repeatedly halves the last level with halve
 * until it is 1 x 1. The caller uploads the returned levels in order. Every buffer holds 4 bytes
 * per pixel, tightly packed.
 */
#include "render/webgl/mipmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kChannels = 4;

// Area-weighted scaling of GLU's gluScaleImage: each output pixel averages
// the source area it covers, weighting the partly covered texels at its
// edges by their covered fraction; the mean is rounded down, as GLU does.
MipLevel scaleImage(int32_t width, int32_t height, const uint8_t* rgba, int32_t newWidth, int32_t newHeight) {
    MipLevel out{newWidth, newHeight, std::vector<uint8_t>(size_t(newWidth) * newHeight * kChannels)};
    // sx and sy are source texels per output pixel. For example, 5 wide scaled to 4 gives sx =
    // 1.25, so output x = 1 covers source 1.25 to 2.5: three quarters of texel 1 and half of texel
    // 2.
    const double sx = double(width) / newWidth;
    const double sy = double(height) / newHeight;
    for (int32_t y = 0; y < newHeight; ++y) {
        const double y0 = y * sy, y1 = y0 + sy;
        for (int32_t x = 0; x < newWidth; ++x) {
            const double x0 = x * sx, x1 = x0 + sx;
            double sum[kChannels] = {};
            double area = 0.0;
            // The upper bound is clamped to the image, so a cover reaching the last edge reads no
            // row past it.
            for (auto row = int32_t(y0); row < int32_t(std::min(std::ceil(y1), double(height))); ++row) {
                const double wy = std::min(y1, row + 1.0) - std::max(y0, double(row));
                for (auto column = int32_t(x0); column < int32_t(std::min(std::ceil(x1), double(width))); ++column) {
                    const double w = wy * (std::min(x1, column + 1.0) - std::max(x0, double(column)));
                    const uint8_t* p = rgba + (size_t(row) * width + column) * kChannels;
                    for (int c = 0; c < kChannels; ++c) sum[c] += w * p[c];
                    area += w;
                }
            }
            uint8_t* q = out.rgba.data() + (size_t(y) * newWidth + x) * kChannels;
            // The sum is divided by the weight actually read rather than by sx * sy, and the cast
            // truncates the mean.
            for (int c = 0; c < kChannels; ++c) q[c] = uint8_t(sum[c] / area);
        }
    }
    return out;
}

MipLevel halve(const MipLevel& in) {
    // Each side halves but never drops below 1, so a 4 x 1 level becomes 2 x 1, then 1 x 1.
    const int32_t w = std::max(1, in.width / 2);
    const int32_t h = std::max(1, in.height / 2);
    MipLevel out{w, h, std::vector<uint8_t>(size_t(w) * h * kChannels)};
    const auto at = [&](int32_t x, int32_t y, int c) { return int(in.rgba[(size_t(y) * in.width + x) * kChannels + c]); };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = out.rgba.data() + (size_t(y) * w + x) * kChannels;
            for (int c = 0; c < kChannels; ++c) {
                if (in.width > 1 && in.height > 1) {
                    q[c] = uint8_t((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                    at(2 * x + 1, 2 * y + 1, c) + 2) / 4);
                } else if (in.width > 1) {
                    // With one row left, pairs along x are averaged, and this sum is truncated
                    // without the +2 rounding of the 2 x 2 case.
                    q[c] = uint8_t((at(2 * x, 0, c) + at(2 * x + 1, 0, c)) / 2);
                } else {
                    q[c] = uint8_t((at(0, 2 * y, c) + at(0, 2 * y + 1, c)) / 2);
                }
            }
        }
    }
    return out;
}

}  // namespace

// Shifts right until the value is 1 or 3; a 3 means the top two bits were both set, so the size
// rounds up. For example, 6 becomes 3 after one shift with power 2 and returns 8, while 5 reaches
// 1 with power 4 and returns 4.
int32_t nearestPowerOfTwo(int32_t size) {
    if (size <= 0) return 0;
    int32_t power = 1;
    auto value = uint32_t(size);
    for (;;) {
        if (value == 1) return power;
        if (value == 3) return power * 4;
        value >>= 1;
        power *= 2;
    }
}

std::vector<MipLevel> buildMipmaps(int32_t width, int32_t height, const uint8_t* rgba) {
    std::vector<MipLevel> levels;
    // A zero or negative size, or no pixels, gives an empty chain, so no level is uploaded.
    if (width <= 0 || height <= 0 || rgba == nullptr) return levels;
    const int32_t w = nearestPowerOfTwo(width);
    const int32_t h = nearestPowerOfTwo(height);
    // An image whose sides are already powers of two is copied as level 0 without resampling.
    if (w == width && h == height) {
        levels.push_back({w, h, std::vector<uint8_t>(rgba, rgba + size_t(w) * h * kChannels)});
    } else {
        levels.push_back(scaleImage(width, height, rgba, w, h));
    }
    while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(halve(levels.back()));
    return levels;
}
