/*
 * Tests the Clouds texture operation. Clouds overwrites the canvas with noise octaves from
 * firstOctave up to endOctave. Some tests count how many random draws an apply uses by comparing
 * the next value of the shared generator with a value drawAfter computes from seed 1. Others check
 * the colour and alpha each octave adds, including where the sums saturate.
 */
#include <gtest/gtest.h>

#include "texgen/noise.h"
#include "texgen/runtime_random.h"
#include "texgen/texture_operations.h"
#include "texgen_fixtures.h"

namespace {

constexpr int kDrawsPerInit = 1791;

// This reseeds the shared generator, so each test calls it before restartNoise and not in the
// middle of an apply.
int32_t drawAfter(int skipped) {
    runtimeSrand(1);
    for (int i = 0; i < skipped; ++i) runtimeRand();
    return runtimeRand();
}

Clouds clouds(uint8_t first, uint8_t end, uint8_t amplitude, Pixel colour) {
    Clouds c;
    c.firstOctave = first;
    c.endOctave = end;
    c.amplitude = amplitude;
    c.colour = colour;
    return c;
}

// After a restart, the first apply uses the draws of two initialisations and each later apply uses
// one more. For example, restart, apply, apply leaves the generator 3 * 1791 draws on.
TEST(Clouds, FirstOfTheRunInitialisesTwiceLaterOnesOnce) {
    const int32_t afterTwo = drawAfter(2 * kDrawsPerInit);
    const int32_t afterThree = drawAfter(3 * kDrawsPerInit);

    restartNoise();
    auto canvas = filledCanvas(4, 4, 0);
    auto first = clouds(0, 2, 64, 0xFFFFFF);
    applyTo(first, *canvas);
    EXPECT_EQ(runtimeRand(), afterTwo);

    restartNoise();
    applyTo(first, *canvas);
    applyTo(first, *canvas);
    EXPECT_EQ(runtimeRand(), afterThree);
}

// With first 3, both end 3 (empty range) and end 1 (reversed range) zero the canvas, use exactly
// one initialisation's draws, and leave noiseStart set.
TEST(Clouds, NoOctavesLeavesZerosButStillDrawsNewTables) {
    const int32_t afterOne = drawAfter(kDrawsPerInit);
    for (uint8_t end : {3, 1}) {
        restartNoise();
        auto canvas = filledCanvas(8, 8, 0x12345678);
        auto none = clouds(3, end, 64, 0xFFFFFFFF);
        applyTo(none, *canvas);
        EXPECT_EQ(pixelsOf(*canvas), std::vector<Pixel>(64, 0));
        EXPECT_EQ(runtimeRand(), afterOne) << "end " << int(end);
        EXPECT_TRUE(noiseStart) << "no noise call was made";
    }
}

// Each octave adds the colour's alpha 0x60. Octaves 2 to 3 give 0x60, 2 to 4 give 0xC0, and 2 to 6
// give 4 * 0x60 = 0x180, which is capped at 0xFF. The noise is restarted only once for all three
// cases.
TEST(Clouds, AlphaOfTheColourIsAddedOncePerOctave) {
    restartNoise();
    struct Case {
        uint8_t end;
        uint32_t alpha;
    } const cases[] = {{3, 0x60}, {4, 0xC0}, {6, 0xFF}};
    for (const auto& c : cases) {
        auto canvas = filledCanvas(8, 4, 0);
        auto quiet = clouds(2, c.end, 0, 0x60FFFFFF);  // amplitude 0: no colour
        applyTo(quiet, *canvas);
        EXPECT_EQ(pixelsOf(*canvas), std::vector<Pixel>(32, c.alpha << 24)) << "end " << int(c.end);
    }
}

// firstOctave 31 gives no octave that adds anything, even with endOctave 255 and a full colour, so
// the canvas stays all zero.
TEST(Clouds, OctavesAboveThirtyAddNothing) {
    restartNoise();
    auto canvas = filledCanvas(4, 4, 0);
    auto high = clouds(31, 255, 200, 0xFFFFFFFF);
    applyTo(high, *canvas);
    EXPECT_EQ(pixelsOf(*canvas), std::vector<Pixel>(16, 0));
}

TEST(Clouds, ColourIsScaledByAmplitudeAndHalvedPerOctave) {
    // At pixel (0, 0) the noise is 0, so octave k adds the colour scaled by
    // (amplitude >> k) / 255.
    restartNoise();
    auto canvas = filledCanvas(8, 8, 0);
    auto c = clouds(1, 4, 255, 0x00FFFFFF);
    applyTo(c, *canvas);
    // The red contributions of octaves 1 to 3 add up to more than 255, so the channel is capped at
    // full red.
    const uint32_t expected = std::min(255u, 255u + 127u + 63u);
    EXPECT_EQ(red(canvas->at(0, 0)), expected);
    // This apply starts from zero, not from the earlier result: octave 0 with amplitude 100 gives
    // 0xFF * 100 / 255 = 0x64 red. The colour's alpha is 0, so alpha stays 0.
    auto single = clouds(0, 1, 100, 0x00FF0000);
    applyTo(single, *canvas);
    EXPECT_EQ(canvas->at(0, 0), 0x00640000u) << "255 x 100/255";
}

}  // namespace
