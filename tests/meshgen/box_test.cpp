#include <gtest/gtest.h>

#include <cmath>

#include "meshgen/mesh_operations.h"
#include "mesh_test_support.h"

namespace {

Box box(Vec3 centre, Vec3 size, Box::Divisions divisions) {
    Box b;
    b.centre = centre;
    b.size = size;
    b.divisions = divisions;
    return b;
}

}  // namespace

TEST(Box, CountsAndOutwardFacesForSeveralLattices) {
    struct Case {
        Box::Divisions divisions;
        int32_t vertices, triangles;
    };
    const Vec3 centre(1, 2, 3);
    for (const Case c : {Case{{1, 1, 1}, 8, 12}, Case{{2, 3, 4}, 60, 2 * 2 * (2 * 4 + 2 * 3 + 3 * 4)},
                         Case{{1, 5, 1}, 24, 2 * 2 * (1 + 5 + 5)}}) {
        SCOPED_TRACE(testing::Message() << c.divisions.x << "x" << c.divisions.y << "x" << c.divisions.z);
        Box b = box(centre, {2, 4, 6}, c.divisions);
        SceneObject target;
        EXPECT_EQ(applyCapturing(b, target), "");
        EXPECT_EQ(target.vertices.count(), c.vertices);
        EXPECT_EQ(target.normals.count(), c.vertices);
        EXPECT_EQ(target.texCoords.count(), 0);
        EXPECT_EQ(target.faces.count(), c.triangles);
        for (const auto& f : target.faces) {
            ASSERT_GT(dot(faceNormal(target, *f), faceCentre(target, *f).subtract(centre)), 0);
        }
    }
}

TEST(Box, LatticeRunsXInnermostThenZThenY) {
    Box b = box({0, 0, 0}, {2, 4, 6}, {1, 1, 1});
    SceneObject target;
    applyCapturing(b, target);
    EXPECT_EQ(*target.vertices[0], Vec3(-1, -2, -3));
    EXPECT_EQ(*target.vertices[1], Vec3(1, -2, -3));
    EXPECT_EQ(*target.vertices[2], Vec3(-1, -2, 3));
    EXPECT_EQ(*target.vertices[4], Vec3(-1, 2, -3));
    // The first quad is the bottom (0, 1, 3, 2): triangles (0, 1, 2), (1, 3, 2).
    const Triangle& f = *target.faces[0];
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 1);
    EXPECT_EQ(f.c, 2);
}

TEST(Box, CornerNormalsAverageTheThreeSides) {
    Box b = box({0, 0, 0}, {1, 1, 1}, {1, 1, 1});
    SceneObject target;
    applyCapturing(b, target);
    // Each corner is in two triangles of one side and one or two of the
    // others; the sum leans towards the side with more, but always outward
    // into the corner's octant.
    for (int32_t i = 0; i < 8; ++i) {
        const Vec3& v = *target.vertices[i];
        const Vec3& n = *target.normals[i];
        EXPECT_NEAR(n.length(), 1.0f, 1e-6);
        EXPECT_GT(n.x * v.x, 0);
        EXPECT_GT(n.y * v.y, 0);
        EXPECT_GT(n.z * v.z, 0);
    }
}

TEST(Box, FlatSideVerticesGetTheSideNormalAndInteriorPointsZero) {
    Box b = box({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    SceneObject target;
    applyCapturing(b, target);
    // v(i, j, k) = i * 9 + j * 3 + k: the bottom's centre (0, 1, 1), the
    // lattice centre (1, 1, 1).
    EXPECT_EQ(*target.normals[4], Vec3(0, -1, 0));
    EXPECT_EQ(*target.vertices[13], Vec3(0, 0, 0));
    EXPECT_EQ(*target.normals[13], Vec3(0, 0, 0)) << "no face: zero, not NaN";
}

TEST(Box, ZeroDivisionsOrAnOversizedLatticeGiveNoBox) {
    for (const Box::Divisions d : {Box::Divisions{0, 1, 1}, Box::Divisions{1, 0, 1}, Box::Divisions{1, 1, 0},
                                   Box::Divisions{30, 30, 30}, Box::Divisions{0xFFFFFFFFu, 0xFFFFFFFFu, 2}}) {
        SCOPED_TRACE(testing::Message() << d.x << "x" << d.y << "x" << d.z);
        Box b = box({0, 0, 0}, {1, 1, 1}, d);
        SceneObject target;
        applyCapturing(b, target);
        EXPECT_EQ(target.vertices.count(), 0);
        EXPECT_EQ(target.faces.count(), 0);
    }
}

TEST(Box, RadialCopyOfABoxCopiesTheTextureCoordinatesThereAre) {
    Box b = box({3, 0, 0}, {1, 1, 1}, {1, 1, 1});
    SceneObject target;
    applyCapturing(b, target);
    RadialCopy copy;
    copy.sweepAngle = 360;
    copy.instances = 4;
    copy.mode = RadialCopy::kTurnAboutZ;
    applyCapturing(copy, target);
    EXPECT_EQ(target.vertices.count(), 32);
    EXPECT_EQ(target.normals.count(), 32);
    EXPECT_EQ(target.texCoords.count(), 0);
    EXPECT_EQ(target.faces.count(), 48);
}

TEST(Box, ParseReadsCentreSizeAndDivisions) {
    Box defaults;
    EXPECT_EQ(parseCapturing(defaults, 0), "");
    EXPECT_EQ(defaults.centre, Vec3(0, 0, 0));
    EXPECT_EQ(defaults.size, Vec3(1, 1, 1));
    EXPECT_EQ(defaults.divisions.x, 1u);
    EXPECT_EQ(defaults.divisions.y, 1u);
    EXPECT_EQ(defaults.divisions.z, 1u);

    Box b;
    EXPECT_EQ(parseCapturing(b, 0x1E, ParamBytes().vec3(2, 3, 4).u32(2).u32(3).u32(4)),
              "getting uint, value:2000\ngetting uint, value:3000\ngetting uint, value:4000\n");
    EXPECT_EQ(b.centre, Vec3(0, 0, 0));
    EXPECT_EQ(b.size, Vec3(2, 3, 4));
    EXPECT_EQ(b.divisions.x, 2u);
    EXPECT_EQ(b.divisions.y, 3u);
    EXPECT_EQ(b.divisions.z, 4u);

    Box centred;
    parseCapturing(centred, 0x09, ParamBytes().vec3(1, 2, 3).u32(5));
    EXPECT_EQ(centred.centre, Vec3(1, 2, 3));
    EXPECT_EQ(centred.divisions.y, 5u);
    EXPECT_EQ(centred.divisions.x, 1u);
}
