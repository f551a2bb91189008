/*
 * Checks the Vec3 value type: cross-product handedness, normalising, including a zero vector that
 * must stay zero instead of becoming NaN, the copying and in-place arithmetic, and a length that
 * survives components whose squares overflow float.
 */
#include "math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Vec3, CrossIsRightHandedWithThisOnTheLeft) {
    EXPECT_EQ(Vec3(1, 0, 0).cross({0, 1, 0}), Vec3(0, 0, 1));
    EXPECT_EQ(Vec3(0, 1, 0).cross({1, 0, 0}), Vec3(0, 0, -1));
}

TEST(Vec3, NormaliseScalesToUnitLength) {
    Vec3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v.normalise();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.length(), 1.0f);
}

TEST(Vec3, NormaliseOfZeroStaysZeroInsteadOfNaN) {
    Vec3 v;
    v.normalise();
    EXPECT_EQ(v, Vec3(0, 0, 0));
    EXPECT_FALSE(std::isnan(v.x));
}

TEST(Vec3, ArithmeticTable) {
    EXPECT_EQ(Vec3(1, 2, 3).subtract({1, 1, 1}), Vec3(0, 1, 2));
    EXPECT_EQ(Vec3(1, 2, 3).add({1, 1, 1}), Vec3(2, 3, 4));
    EXPECT_EQ(Vec3(1, -2, 3).negated(), Vec3(-1, 2, -3));
    EXPECT_EQ(Vec3(3, 5, 7).divided(2), Vec3(3, 5, 7).scaled(0.5f));
    Vec3 v(1, 1, 1);
    // addInPlace returns the vector itself, so scaleInPlace doubles the sum: (1, 1, 1) + (1, 2, 3)
    // = (2, 3, 4), times 2.
    v.addInPlace({1, 2, 3}).scaleInPlace(2);
    EXPECT_EQ(v, Vec3(4, 6, 8));
}

TEST(Vec3, LengthSumsInDouble) {
    // 1e20 squared overflows float but not double.
    EXPECT_FLOAT_EQ(Vec3(1e20f, 0, 0).length(), 1e20f);
}
