// Twirl, Invert and Convolve, and the sampling routines they use.
#include <gtest/gtest.h>

#include <cmath>

#include "texgen/pixel_sampling.h"
#include "texgen/texture_operations.h"
#include "texgen_fixtures.h"

namespace {

// Only the fractional part counts, scaled by 255 and truncated: 12.75 gives 0.75 * 255 = 191.25,
// so 191, and -0.25 gives the same 0.75. The index cases clamp into 0..n-1 or wrap modulo n, and
// with n = 1 both give 0.
TEST(Sampling, Fraction255AndEdgeIndices) {
    const struct {
        float v;
        int32_t expected;
    } fractions[] = {{0.0f, 0}, {3.0f, 0}, {0.5f, 127}, {0.999f, 254}, {-0.25f, 191}, {12.75f, 191}};
    for (const auto& c : fractions) EXPECT_EQ(fraction255(c.v), c.expected) << c.v;

    const struct {
        int32_t k, n, clamped, wrapped;
    } indices[] = {{-1, 4, 0, 3}, {4, 4, 3, 0}, {2, 4, 2, 2}, {0, 1, 0, 0}, {-1, 1, 0, 0}, {1, 1, 0, 0}};
    for (const auto& c : indices) {
        EXPECT_EQ(clampIndex(c.k, c.n), c.clamped) << c.k << " of " << c.n;
        EXPECT_EQ(wrapIndex(c.k, c.n), c.wrapped) << c.k << " of " << c.n;
    }
}

// Colour bytes are weighted by less than 256, while the four alphas are added unweighted and
// saturate at 0xFF.
TEST(Sampling, BilinearSampleWeightsBelow256AndSumsAlpha) {
    auto canvas = filledCanvas(3, 3, 0);
    canvas->at(1, 1) = 0x20FF8040;
    // A whole position weights one pixel by (255 * 255) >> 8 = 254.
    EXPECT_EQ(bilinearSample(*canvas, 1.0f, 1.0f), 0x20FD7F3Fu);

    auto quad = filledCanvas(2, 2, 0x50000000);
    quad->at(0, 0) = 0x500000FF;
    // fx = fy = 127: weights 64, 63, 63, 63; the four alphas add up to 0x140.
    EXPECT_EQ(bilinearSample(*quad, 0.5f, 0.5f), 0xFF00003Fu);
    // With fx = fy = 127, pixel (0, 0) weighs (255 - 127) * (255 - 127) >> 8 = 64 and pixel (1, 1)
    // weighs 127 * 127 >> 8 = 63. Red is then (255 * 64 >> 8) + (255 * 63 >> 8) = 63 + 62 = 0x7D.
    quad->at(1, 1) = 0x500000FF;
    EXPECT_EQ(bilinearSample(*quad, 0.5f, 0.5f), 0xFF00007Du) << "63 + 62";
}

// Each component is clamped to 0..255 and truncated, with x going into the low byte: 300 gives
// 0xFF, -5 gives 0 and 127.9 gives 0x7F. A NaN comes out as 0.
TEST(Sampling, VectorToColourClampsAndClearsAlpha) {
    EXPECT_EQ(vectorToColour(Vec3(300.0f, -5.0f, 127.9f)), 0x007F00FFu);
    EXPECT_EQ(vectorToColour(Vec3(std::nanf(""), 255.0f, 0.5f)), 0x0000FF00u);
}

Twirl twirl(float angle) {
    Twirl t;
    t.angle = angle;
    return t;
}

TEST(Twirl, AngleZeroDarkensOnlyInsideTheRadius) {
    // 16 x 12: R = 6 around pixel (8, 6).
    auto canvas = filledCanvas(16, 12, 0x40C8C8C8);
    auto t = twirl(0.0f);
    applyTo(t, *canvas);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const Pixel p = canvas->at(x, y);
            const double r = std::hypot(x - 8, y - 6);
            // Pixels at or beyond the radius are left as they are. Inside it, even angle 0
            // resamples, so 200 is weighted down to between 195 and 199, and the four 0x40 alphas
            // add up to 0x100 and saturate at 0xFF.
            if (r >= 6) {
                EXPECT_EQ(p, 0x40C8C8C8u) << x << ", " << y;
            } else if (y == 11 && p == 0x40C8C8C8u) {
                // A sample that lands on the last row is copied, not weighted.
            } else {
                EXPECT_GE(red(p), 195u) << x << ", " << y;
                EXPECT_LT(red(p), 200u) << x << ", " << y;
                EXPECT_EQ(alpha(p), 0xFFu) << "four alphas of 0x40 saturate";
            }
        }
    }
}

TEST(Twirl, NegativeAngleTurnsTheOtherWay) {
    // Top half red, bottom half blue. Right of the centre a positive angle
    // fetches from below the centre row, a negative one from above.
    auto source = filledCanvas(32, 32, 0x00FF0000);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) source->at(x, y) = 0x000000FF;
    auto positive = source->copy();
    auto negative = source->copy();
    auto turnPositive = twirl(40.0f);
    auto turnNegative = twirl(-40.0f);
    applyTo(turnPositive, *positive);
    applyTo(turnNegative, *negative);
    // Rows 0 to 15 are red and rows 16 to 31 blue. Pixel (20, 15) is in the last red row and (20,
    // 16) in the first blue row, so each check shows that the sample came from the other half.
    EXPECT_EQ(red(positive->at(20, 15)), 0u);
    EXPECT_GT(blue(positive->at(20, 15)), 200u);
    EXPECT_GT(red(negative->at(20, 16)), 200u);
    EXPECT_EQ(blue(negative->at(20, 16)), 0u);
    // Pixel (1, 1) lies far from the centre, outside the twirl radius, and keeps the source pixel.
    EXPECT_EQ(positive->at(1, 1), source->at(1, 1));
}

// The sizes include a single pixel, odd sides and uneven sides. Since the weights stay below 256,
// no pixel may end up redder than the 0x80 source.
TEST(Twirl, OddAndTinySizesStayInside) {
    const int32_t sizes[][2] = {{1, 1}, {2, 2}, {5, 5}, {7, 4}, {3, 9}};
    for (const auto& size : sizes) {
        auto canvas = filledCanvas(size[0], size[1], 0x00808080);
        auto t = twirl(-128.0f);
        applyTo(t, *canvas);
        for (Pixel p : pixelsOf(*canvas)) EXPECT_LE(red(p), 0x80u) << size[0] << " x " << size[1];
    }
}

// Each colour byte becomes 255 minus itself and alpha is cleared, so 0x80102030 gives 0x00EFDFCF.
// A second pass brings back only the colour.
TEST(Invert, TwiceRestoresColourWithAlphaZero) {
    auto canvas = filledCanvas(2, 1, 0x80102030);
    canvas->at(1, 0) = 0xFF00FFFF;
    Invert invert;
    applyTo(invert, *canvas);
    EXPECT_EQ(pixelsOf(*canvas), (std::vector<Pixel>{0x00EFDFCF, 0x00FF0000}));
    applyTo(invert, *canvas);
    EXPECT_EQ(pixelsOf(*canvas), (std::vector<Pixel>{0x00102030, 0x0000FFFF}));
}

// Each kernel row is a Vec3 of left, centre and right weights, as the edge cases below show: a
// middle row of Vec3(1, 0, 0) takes the left neighbour.
Convolve convolve(Vec3 top, Vec3 middle, Vec3 bottom, uint8_t wrap = 0, uint8_t passes = 1) {
    Convolve c;
    c.passes = passes;
    c.wrap = wrap;
    c.kernel[0] = top;
    c.kernel[1] = middle;
    c.kernel[2] = bottom;
    return c;
}

// For every byte value tried, a box kernel over a uniform colour gives the colour back or one
// below it, with alpha 0.
TEST(Convolve, DefaultKernelKeepsAUniformColourUpToOneLess) {
    const Vec3 box(Convolve::kBoxWeight, Convolve::kBoxWeight, Convolve::kBoxWeight);
    for (uint32_t c : {0u, 1u, 7u, 100u, 200u, 254u, 255u}) {
        auto canvas = filledCanvas(4, 3, 0x80000000 | c | c << 8 | c << 16);
        auto blur = convolve(box, box, box);
        applyTo(blur, *canvas);
        for (Pixel p : pixelsOf(*canvas)) {
            EXPECT_EQ(alpha(p), 0u);
            EXPECT_TRUE(red(p) == c || red(p) + 1 == c) << c << " gave " << red(p);
            EXPECT_EQ(red(p), blue(p));
        }
    }
}

TEST(Convolve, SumsClipAtBlackAndWhite) {
    const Vec3 zero;
    auto negative = filledCanvas(3, 3, 0x00FFFFFF);
    auto edge = convolve(Vec3(-1, -1, -1), Vec3(-1, 8, -1), Vec3(-1, -1, -1));
    applyTo(edge, *negative);
    EXPECT_EQ(pixelsOf(*negative), std::vector<Pixel>(9, 0x00000000)) << "8 - 8 leaves 0";

    auto spot = filledCanvas(3, 3, 0x00000000);
    spot->at(1, 1) = 0x00FF6432;
    applyTo(edge, *spot);
    EXPECT_EQ(spot->at(1, 1), 0x00FFFFFFu) << "8 x the centre clips at 255";
    EXPECT_EQ(spot->at(0, 0), 0x00000000u) << "minus the neighbour clips at 0";

    // Doubling clips in each byte: 0xFF and 0x80 both reach 0xFF, and 0x40 becomes 0x80.
    auto doubled = filledCanvas(2, 2, 0x00FF8040);
    auto twice = convolve(zero, Vec3(0, 2, 0), zero);
    applyTo(twice, *doubled);
    EXPECT_EQ(doubled->at(0, 0), 0x00FFFF80u);
}

// Each pixel holds 10 * y + x. At (1, 0) the upper neighbour clamps to row 0, giving 1, or wraps
// to row 3, giving 31. At (2, 3) the lower-right neighbour wraps to (0, 0), giving 0, or clamps
// back to (2, 3) itself, giving 32.
TEST(Convolve, EdgesClampOrWrap) {
    // A 3 x 4 canvas whose pixels name their row and column.
    auto make = [] {
        auto canvas = filledCanvas(3, 4, 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 3; ++x) canvas->at(x, y) = Pixel(10 * y + x);
        return canvas;
    };
    const Vec3 zero;
    const struct {
        const char* what;
        Vec3 top, middle, bottom;
        uint8_t wrap;
        int32_t x, y;
        Pixel expected;
    } cases[] = {
        {"top row, clamp: itself", Vec3(0, 1, 0), zero, zero, 0, 1, 0, 1},
        {"top row, wrap: bottom row", Vec3(0, 1, 0), zero, zero, 1, 1, 0, 31},
        {"left column, clamp", zero, Vec3(1, 0, 0), zero, 0, 0, 2, 20},
        {"left column, wrap", zero, Vec3(1, 0, 0), zero, 1, 0, 2, 22},
        {"bottom-right corner, wrap", zero, zero, Vec3(0, 0, 1), 1, 2, 3, 0},
        {"bottom-right corner, clamp", zero, zero, Vec3(0, 0, 1), 0, 2, 3, 32},
    };
    for (const auto& c : cases) {
        auto canvas = make();
        auto op = convolve(c.top, c.middle, c.bottom, c.wrap);
        applyTo(op, *canvas);
        EXPECT_EQ(canvas->at(c.x, c.y), c.expected) << c.what;
    }
}

// Each pass moves the column down one row with wrap: one pass gives 4, 1, 2, 3, three passes give
// 2, 3, 4, 1, and zero passes leave it as it is.
TEST(Convolve, PassesRepeatOnTheirOwnResult) {
    const Vec3 zero;
    auto make = [] {
        auto canvas = filledCanvas(1, 4, 0);
        for (int32_t y = 0; y < 4; ++y) canvas->at(0, y) = Pixel(y + 1);
        return canvas;
    };
    // Taking the upper neighbour with wrapping moves the image down a row.
    const struct {
        uint8_t passes;
        std::vector<Pixel> expected;
    } cases[] = {{0, {1, 2, 3, 4}}, {1, {4, 1, 2, 3}}, {3, {2, 3, 4, 1}}};
    for (const auto& c : cases) {
        auto canvas = make();
        auto shift = convolve(Vec3(0, 1, 0), zero, zero, 1, c.passes);
        applyTo(shift, *canvas);
        EXPECT_EQ(pixelsOf(*canvas), c.expected) << int(c.passes) << " passes";
    }
}

}  // namespace
