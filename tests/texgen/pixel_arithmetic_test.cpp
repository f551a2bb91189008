/*
 * Checks the per-byte pixel arithmetic and the combine step that blends a scratch canvas into a
 * result canvas. Each helper runs over a table of inputs and expected pixels, and each case
 * carries a label that is printed on failure. addSaturate is also checked against min(255, x + y)
 * for every byte pair in one lane. Combine is run for each of the eight modes on canvases built
 * with the shared fixtures.
 */
#include "texgen/pixel_arithmetic.h"

#include <gtest/gtest.h>

#include "texgen/blend.h"
#include "texgen_fixtures.h"

namespace {

struct PixelCase {
    const char* what;
    Pixel a, b, expected;
};

TEST(PixelArithmetic, AddSaturateSaturatesEveryByteAlphaIncluded) {
    // The second case adds 0x01 to two 0xFF bytes: each byte saturates on its own at 0xFF rather
    // than carrying 0x100 into the byte above.
    const PixelCase cases[] = {
        {"200 + 100 in every byte", 0xC8C8C8C8, 0x64646464, 0xFFFFFFFF},
        {"no carry into the next byte", 0x00FF00FF, 0x00010001, 0x00FF00FF},
        {"sums below 256 stay exact", 0x7F80017F, 0x807F0280, 0xFFFF03FF},
        {"top bits set in both", 0x80808080, 0x80808080, 0xFFFFFFFF},
        {"mixed bytes", 0x01020304, 0x10FF2030, 0x11FF2334},
    };
    for (const auto& c : cases) EXPECT_EQ(addSaturate(c.a, c.b), c.expected) << c.what;
    // Every pair of byte values against the plain definition, in one lane.
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t y = 0; y < 256; ++y)
            ASSERT_EQ(addSaturate(x << 16, y << 16), std::min(255u, x + y) << 16) << x << " + " << y;
}

TEST(PixelArithmetic, SubtractSaturateAndMultiplyChannels) {
    const PixelCase subtract[] = {
        {"50 - 100 gives 0", 0x32323232, 0x64646464, 0x00000000},
        {"alpha is subtracted too", 0x80102030, 0x40010203, 0x400F1E2D},
    };
    for (const auto& c : subtract) EXPECT_EQ(subtractSaturate(c.a, c.b), c.expected) << c.what;
    // The expected values match (x * y) >> 8 in each colour byte, with alpha cleared; for example
    // 128 * 255 = 32640, and 32640 >> 8 = 127.
    const PixelCase multiply[] = {
        {"255 x 255 gives 254, alpha 0", 0xFFFFFFFF, 0xFFFFFFFF, 0x00FEFEFE},
        {"128 x 255 gives 127", 0x80808080, 0xFFFFFFFF, 0x007F7F7F},
        {"channels apart", 0x00FF8040, 0xFF10FFFF, 0x000F7F3F},
    };
    for (const auto& c : multiply) EXPECT_EQ(multiplyChannels(c.a, c.b), c.expected) << c.what;
}

TEST(PixelArithmetic, ScaleColourKeepsLowByteAndAlpha) {
    // Alpha stays as it is, and each colour byte keeps only its low eight bits: 200 * 1.5 = 300 =
    // 0x12C, which leaves 0x2C.
    EXPECT_EQ(scaleColour(0x7F0000C8, 1.5f), 0x7F00002Cu) << "200 x 1.5 = 300 keeps 44";
    EXPECT_EQ(scaleColour(0xAA336699, 1.0f), 0xAA336699u);
    EXPECT_EQ(scaleColour(0xAAFFFFFF, 0.5f), 0xAA7F7F7Fu) << "127.5 truncates";
    EXPECT_EQ(scaleColour(0x00FFFFFF, 0.99999994f), 0x00FEFEFEu) << "just below 255 stays 254";
    EXPECT_EQ(scaleColour(0x11FFFFFF, 0.0f), 0x11000000u);
}

// Each expected value is the difference of the two red + green + blue sums, divided by 3. For
// example 0x0B + 0x0A + 0x0A = 31 against 30 gives 1 / 3 = 0, and 0 - 765 gives -255.
TEST(PixelArithmetic, BrightnessDifferenceTruncatesTowardZero) {
    struct Case {
        Pixel a, b;
        int32_t expected;
    } const cases[] = {
        {0x000B0A0A, 0x000A0A0A, 0},      // 1/3
        {0x00000000, 0x00FFFFFF, -255},
        {0x00FFFFFF, 0x00000000, 255},
        {0x00000000, 0x00000002, 0},      // -2/3 truncates toward zero
        {0xFF000004, 0x00000000, 1},      // alpha does not count
    };
    for (const auto& c : cases) EXPECT_EQ(brightnessDifference(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
}

// Each colour byte becomes (byte * weight) >> 8 while alpha is kept: 0xFF * 254 = 64770, and 64770
// >> 8 = 0xFD.
TEST(PixelArithmetic, WeightColourShiftsByEightBits) {
    EXPECT_EQ(weightColour(0x80FF8040, 254), 0x80FD7F3Fu);
    EXPECT_EQ(weightColour(0x80FF8040, 0), 0x80000000u);
}

// Mode 0 copies the scratch, modes 1 to 3 add, subtract or multiply it into the result, and modes
// 4 to 7 leave the result unchanged. In every mode the scratch is left untouched.
TEST(Combine, EachBlendModeFromResultAndScratch) {
    const Pixel a = 0x40C86432, b = 0x40646464;
    struct Case {
        uint32_t mode;
        Pixel expected;
    } const cases[] = {
        {0, b},
        {1, addSaturate(a, b)},
        {2, 0x00640000},  // result minus scratch: 50 - 100 clips at 0
        {3, multiplyChannels(a, b)},
        {4, a}, {5, a}, {6, a}, {7, a},
    };
    for (const auto& c : cases) {
        auto result = filledCanvas(3, 2, a);
        auto scratch = filledCanvas(3, 2, b);
        combine(*result, *result, *scratch, c.mode);
        EXPECT_EQ(pixelsOf(*result), std::vector<Pixel>(6, c.expected)) << "mode " << c.mode;
        EXPECT_EQ(pixelsOf(*scratch), std::vector<Pixel>(6, b)) << "mode " << c.mode;
    }
}

}  // namespace
