// BumpLight, LightSpot and Checker on small canvases.
#include <gtest/gtest.h>

#include "texgen/texture_operations.h"
#include "texgen_fixtures.h"

namespace {

LightSpot lightSpot(uint8_t falloff, uint8_t exponent, Pixel colour) {
    LightSpot spot;
    spot.falloff = falloff;
    spot.exponent = exponent;
    spot.colour = colour;
    return spot;
}

TEST(Checker, SquaresOfTwoToTheShiftWithColourBAtTheOrigin) {
    Checker checker;
    checker.colourA = 0xAAAAAAAA;
    checker.colourB = 0xBBBBBBBB;
    struct Case {
        uint8_t shift;
        int32_t x, y;
        Pixel expected;
    } const cases[] = {
        {0, 0, 0, 0xBBBBBBBB}, {0, 1, 0, 0xAAAAAAAA}, {0, 1, 1, 0xBBBBBBBB}, {0, 5, 2, 0xAAAAAAAA},
        {5, 31, 31, 0xBBBBBBBB}, {5, 32, 0, 0xAAAAAAAA}, {5, 32, 32, 0xBBBBBBBB}, {5, 0, 63, 0xAAAAAAAA},
        {37, 32, 0, 0xAAAAAAAA},  // the shift count is taken modulo 32
        {31, 63, 63, 0xBBBBBBBB},
    };
    for (const auto& c : cases) {
        auto canvas = filledCanvas(64, 64, 0x12345678);
        checker.shift = c.shift;
        applyTo(checker, *canvas);
        EXPECT_EQ(canvas->at(c.x, c.y), c.expected) << "shift " << int(c.shift) << " at " << c.x << ", " << c.y;
    }
}

TEST(LightSpot, ExponentZeroGivesOneScaledColour) {
    struct Case {
        uint8_t falloff;
        Pixel expected;
    } const cases[] = {
        {0, 0x80C86432},  // falloff 0: the colour itself
        {1, 0x80643219},  // half of 0x32, 0x64, 0xC8
        {2, 0x80000000},  // black, alpha kept
        {200, 0x80000000},
    };
    for (const auto& c : cases) {
        auto canvas = filledCanvas(6, 4, 0x11111111);
        auto spot = lightSpot(c.falloff, 0, 0x80C86432);
        applyTo(spot, *canvas);
        EXPECT_EQ(pixelsOf(*canvas), std::vector<Pixel>(24, c.expected)) << "falloff " << int(c.falloff);
    }
}

TEST(LightSpot, DefaultsLightOnlyASmallDisc) {
    // Rmax = sqrt(32^2 + 32^2); L reaches 0 at Rmax * sqrt(1 / 63.5) = 5.68.
    auto canvas = filledCanvas(64, 64, 0);
    auto spot = lightSpot(127, 2, 0xFFFFFFFF);
    applyTo(spot, *canvas);
    EXPECT_EQ(canvas->at(32, 32), 0xFFFFFFFFu);
    EXPECT_GT(red(canvas->at(37, 32)), 0u);
    EXPECT_EQ(canvas->at(38, 32), 0xFF000000u);
    EXPECT_EQ(canvas->at(32, 26), 0xFF000000u);
    EXPECT_EQ(canvas->at(0, 0), 0xFF000000u);
    EXPECT_EQ(red(canvas->at(28, 32)), red(canvas->at(36, 32)));
}

TEST(LightSpot, LargeExponentsDoNotOverflowToNaN) {
    // Rmax^255 overflows a double; the light is still 1 - (r / Rmax)^255.
    auto canvas = filledCanvas(64, 64, 0);
    auto spot = lightSpot(2, 255, 0x00FFFFFF);
    applyTo(spot, *canvas);
    EXPECT_EQ(canvas->at(32, 32), 0x00FFFFFFu);
    EXPECT_EQ(canvas->at(10, 40), 0x00FFFFFFu);
    EXPECT_EQ(canvas->at(0, 0), 0x00000000u) << "the corner is at Rmax";
}

TEST(LightSpot, OddSizesLineUpWithTheCanvas) {
    // Centre at pixel (2, 1) of a 5 x 3 canvas; every pixel is written.
    auto canvas = filledCanvas(5, 3, 0x12345678);
    auto spot = lightSpot(1, 2, 0x00FFFFFF);
    applyTo(spot, *canvas);
    EXPECT_EQ(canvas->at(2, 1), 0x00FFFFFFu);
    EXPECT_EQ(canvas->at(1, 1), canvas->at(3, 1));
    EXPECT_EQ(canvas->at(2, 0), canvas->at(2, 2));
    for (Pixel p : pixelsOf(*canvas)) EXPECT_EQ(alpha(p), 0u);
}

BumpLight bumpLight(uint8_t falloff, uint8_t exponent) {
    BumpLight bump;
    bump.falloff = falloff;
    bump.exponent = exponent;
    bump.colour = 0x0000FF;  // read but not used
    return bump;
}

TEST(BumpLight, UniformCanvasIsLitAtEachPixelWithEdgesRepeatingTheirNeighbours) {
    // 8 x 8, falloff 1, exponent 2: L = 1 - r^2 / 64 around pixel (4, 4).
    auto canvas = filledCanvas(8, 8, 0x7F80C8FF);
    auto bump = bumpLight(1, 2);
    applyTo(bump, *canvas);
    struct Case {
        int32_t x, y;
        double light;  // at the pixel the edge clamp moves to
    } const cases[] = {
        {4, 4, 1.0},
        {0, 0, 1.0 - 18.0 / 64},  // as (1, 1): centred (-3, -3)
        {7, 7, 1.0 - 8.0 / 64},   // as (6, 6): centred (2, 2)
        {7, 4, 1.0 - 4.0 / 64},   // as (6, 4)
        {4, 0, 1.0 - 9.0 / 64},   // as (4, 1)
        {2, 5, 1.0 - 5.0 / 64},
    };
    for (const auto& c : cases) {
        const Pixel p = canvas->at(c.x, c.y);
        EXPECT_EQ(red(p), uint32_t(255 * c.light)) << c.x << ", " << c.y;
        EXPECT_EQ(green(p), uint32_t(200 * c.light)) << c.x << ", " << c.y;
        EXPECT_EQ(blue(p), uint32_t(128 * c.light)) << c.x << ", " << c.y;
        EXPECT_EQ(alpha(p), 0x7Fu);
    }
}

TEST(BumpLight, ZerosStayZero) {
    auto canvas = filledCanvas(16, 8, 0);
    auto bump = bumpLight(127, 2);
    applyTo(bump, *canvas);
    EXPECT_EQ(pixelsOf(*canvas), std::vector<Pixel>(128, 0));
}

TEST(BumpLight, LightDeflectedOffTheCanvasComesFromColumnZero) {
    // Columns 0-3 white, 4-7 black. At column 3 the relief is -255, which
    // pushes the light position far right of the canvas: the light is taken
    // from column 0 (r^2 = 16 on row 4), not from the right edge (r^2 = 9).
    auto canvas = filledCanvas(8, 8, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 4; ++x) canvas->at(x, y) = 0x00FFFFFF;
    auto bump = bumpLight(1, 2);
    applyTo(bump, *canvas);
    EXPECT_EQ(red(canvas->at(3, 4)), uint32_t(255 * (1.0 - 16.0 / 64)));
    EXPECT_EQ(red(canvas->at(2, 4)), uint32_t(255 * (1.0 - 4.0 / 64))) << "no relief inside the white half";
}

TEST(BumpLight, TinyCanvasesStayInside) {
    auto one = filledCanvas(1, 1, 0x40506070);
    auto bump = bumpLight(127, 2);
    applyTo(bump, *one);
    EXPECT_EQ(one->at(0, 0), 0x40506070u) << "the only pixel is the centre";

    const int32_t sizes[][2] = {{2, 2}, {3, 1}, {1, 5}, {3, 3}, {5, 4}};
    for (const auto& size : sizes) {
        auto canvas = filledCanvas(size[0], size[1], 0x40506070);
        auto light = bumpLight(1, 200);
        applyTo(light, *canvas);
        for (Pixel p : pixelsOf(*canvas)) {
            EXPECT_LE(red(p), 0x70u);
            EXPECT_EQ(alpha(p), 0x40u);
        }
    }
}

}  // namespace
