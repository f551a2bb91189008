/*
 * Tests the random generator and the gradient noise built on it. runtimeRand must give the fixed
 * sequence from seed 1, because the other tests count draws to tell whether the noise tables were
 * set up. noise sets up its own tables on the first call after restartNoise and then clears
 * noiseStart. The tables hold a permutation and unit gradients, repeated past index 256, and the
 * noise is zero on whole coordinates and repeats with a period of 256.
 */
#include "texgen/noise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "texgen/runtime_random.h"

namespace {

// Draws one initNoise takes: 256 x (1 + 2 + 3) for the gradients, 255 for
// the shuffle.
constexpr int kDrawsPerInit = 1791;

// The value the generator gives after `skipped` draws from its start state.
int32_t drawAfter(int skipped) {
    runtimeSrand(1);
    for (int i = 0; i < skipped; ++i) runtimeRand();
    return runtimeRand();
}

// The first ten values after seeding with 1. Other tests depend on this sequence through
// drawAfter.
TEST(RuntimeRandom, ReproducesTheRuntimeSequenceFromItsDefaultState) {
    runtimeSrand(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t value : expected) EXPECT_EQ(runtimeRand(), value);
}

TEST(Noise, FirstCallInitialisesTheTablesItself) {
    restartNoise();
    // drawAfter moves the shared generator, so the noise is restarted again before the call being
    // tested.
    const int32_t expectedNext = drawAfter(kDrawsPerInit);
    restartNoise();
    EXPECT_TRUE(noiseStart);
    noise(0.5f, 0.5f);
    EXPECT_FALSE(noiseStart);
    // A second noise call must not initialise again: the generator stays exactly one
    // initialisation's draws on.
    noise(1.5f, 0.5f);  // no second initialisation
    EXPECT_EQ(runtimeRand(), expectedNext);
}

TEST(Noise, TablesHoldAPermutationAndUnitGradientsRepeatedPast256) {
    restartNoise();
    initNoise();
    const NoiseTables& t = noiseTables();
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 256; ++i) {
        ASSERT_GE(t.permutation[i], 0);
        ASSERT_LT(t.permutation[i], 256);
        seen[size_t(t.permutation[i])] = true;
        EXPECT_NEAR(std::hypot(t.gradients2[i].x, t.gradients2[i].y), 1.0, 1e-6);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    // Entries 256 to 513 repeat entries 0 to 257, so the noise can index past 255 without taking a
    // remainder.
    for (int i = 0; i < 258; ++i) {
        EXPECT_EQ(t.permutation[256 + i], t.permutation[i]);
        EXPECT_EQ(t.gradients2[256 + i].x, t.gradients2[i].x);
        EXPECT_EQ(t.gradients3[256 + i].z, t.gradients3[i].z);
    }
}

TEST(Noise, ZeroAtLatticePointsAndPeriodic) {
    restartNoise();
    const float whole[] = {0.0f, 1.0f, 17.0f, 255.0f, 256.0f, -1.0f, -4096.0f};
    for (float x : whole)
        for (float y : whole) EXPECT_EQ(noise(x, y), 0.0f) << x << ", " << y;

    const float points[][2] = {{0.25f, 0.75f}, {3.5f, 100.125f}, {200.0625f, 9.5f}, {-3.75f, 0.5f}};
    bool anyNonZero = false;
    for (const auto& p : points) {
        const float value = noise(p[0], p[1]);
        anyNonZero |= value != 0.0f;
        // Values at points off the lattice stay within 0.7072 in size. Shifting x by 256 or y by
        // 512 gives the same value.
        EXPECT_LE(std::fabs(value), 0.7072f);
        EXPECT_EQ(noise(p[0] + 256.0f, p[1]), value);
        EXPECT_EQ(noise(p[0], p[1] + 512.0f), value);
    }
    EXPECT_TRUE(anyNonZero);
}

TEST(Noise, ZeroLengthGradientBecomesAUnitVector) {
    // From this state the second and third draws are both 0: the first
    // two-dimensional gradient has length 0.
    constexpr uint32_t kSeedWithZeroGradient = 94543;
    runtimeSrand(kSeedWithZeroGradient);
    // This clears noiseStart by hand, so noise does not set up the tables again and replace the
    // ones built from this seed.
    noiseStart = false;
    initNoise();
    const Gradient2 g = noiseTables().gradients2[0];
    EXPECT_EQ(g.x, 1.0f);
    EXPECT_EQ(g.y, 0.0f);
    for (float x = 0.0f; x < 256.0f; x += 0.75f) ASSERT_FALSE(std::isnan(noise(x, 0.5f))) << x;
    // Restores the start state, so later tests do not see the tables built from this seed.
    restartNoise();
}

}  // namespace
