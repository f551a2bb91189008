/*
 * Runs Box operations on empty SceneObjects through applyCapturing and checks the mesh they leave:
 * counts for several lattices, outward winding, the order of vertices and triangles, smooth
 * normals, rejection of empty or oversized lattices, and how RadialCopy treats a box's missing
 * texture coordinates. The expected triangle list is rebuilt from the lattice index formula, so
 * any change to the generator's ordering fails as a whole-list mismatch. Parsing is checked last
 * with ParamBytes, whose presence byte selects which parameters are read in turn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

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
    // The vertex count is the whole lattice (X+1)(Y+1)(Z+1), interior points included: 3*4*5 = 60
    // for 2x3x4, 2*6*2 = 24 for 1x5x1. Triangles are two per quad on both sides of each axis pair:
    // 2*2*(XZ + XY + YZ).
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
            // The unnormalised cross-product normal of every triangle must point away from the box
            // centre, so all faces wind outward.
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

TEST(Box, TrianglesFollowTheQuadsSideBySideInTheirOrder) {
    // The quads written out side by side as the box's description orders
    // them, each split into (a, b, d), (b, c, d).
    for (const Box::Divisions d : {Box::Divisions{1, 1, 1}, Box::Divisions{2, 3, 4}, Box::Divisions{5, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << d.x << "x" << d.y << "x" << d.z);
        const int32_t X = int32_t(d.x), Y = int32_t(d.y), Z = int32_t(d.z);
        // Index of the lattice point at y step i, z step j and x step k; x varies fastest, then z,
        // then y.
        auto v = [&](int32_t i, int32_t j, int32_t k) { return i * (X + 1) * (Z + 1) + j * (X + 1) + k; };
        std::vector<std::array<int32_t, 3>> expected;
        auto quad = [&](int32_t a, int32_t b, int32_t c, int32_t e) {
            expected.push_back({a, b, e});
            expected.push_back({b, c, e});
        };
        // Bottom (i = 0) and top (i = Y) come first, interleaved cell by cell; the top walks its
        // corners in reverse so it still faces outward.
        for (int32_t j = 0; j < Z; ++j) {
            for (int32_t k = 0; k < X; ++k) {
                quad(v(0, j, k), v(0, j, k + 1), v(0, j + 1, k + 1), v(0, j + 1, k));
                quad(v(Y, j + 1, k), v(Y, j + 1, k + 1), v(Y, j, k + 1), v(Y, j, k));
            }
        }
        // Then, for each y layer, the z = min and z = max strips, followed by the x = min and x =
        // max strips, again interleaved per cell.
        for (int32_t i = 0; i < Y; ++i) {
            for (int32_t k = 0; k < X; ++k) {
                quad(v(i, 0, k + 1), v(i, 0, k), v(i + 1, 0, k), v(i + 1, 0, k + 1));
                quad(v(i, Z, k), v(i, Z, k + 1), v(i + 1, Z, k + 1), v(i + 1, Z, k));
            }
            for (int32_t j = 0; j < Z; ++j) {
                quad(v(i, j, 0), v(i, j + 1, 0), v(i + 1, j + 1, 0), v(i + 1, j, 0));
                quad(v(i + 1, j, X), v(i + 1, j + 1, X), v(i, j + 1, X), v(i, j, X));
            }
        }
        Box b = box({0, 0, 0}, {1, 1, 1}, d);
        SceneObject target;
        applyCapturing(b, target);
        std::vector<std::array<int32_t, 3>> actual;
        for (const auto& f : target.faces) actual.push_back({f->a, f->b, f->c});
        EXPECT_EQ(actual, expected);
    }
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
    // A zero on any axis must leave the target empty rather than produce a flat box. In the last
    // case 0xFFFFFFFF + 1 wraps to 0 in uint32_t, so a size check done in that arithmetic would
    // see a tiny lattice.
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
    // One unit box is 8 vertices and 12 triangles; four instances give 32 and 48. The box adds no
    // texture coordinates, and the copy adds none either.
    EXPECT_EQ(target.vertices.count(), 32);
    EXPECT_EQ(target.normals.count(), 32);
    EXPECT_EQ(target.texCoords.count(), 0);
    EXPECT_EQ(target.faces.count(), 48);
}

TEST(Box, ParseReadsCentreSizeAndDivisions) {
    Box defaults;
    // A zero presence byte reads and prints nothing; the defaults are a unit cube at the origin,
    // one division per axis.
    EXPECT_EQ(parseCapturing(defaults, 0), "");
    EXPECT_EQ(defaults.centre, Vec3(0, 0, 0));
    EXPECT_EQ(defaults.size, Vec3(1, 1, 1));
    EXPECT_EQ(defaults.divisions.x, 1u);
    EXPECT_EQ(defaults.divisions.y, 1u);
    EXPECT_EQ(defaults.divisions.z, 1u);

    Box b;
    // Presence 0x1E leaves bit 0 clear, so the centre is skipped and the bytes are read as size
    // and then the three divisions; only the divisions are echoed.
    EXPECT_EQ(parseCapturing(b, 0x1E, ParamBytes().vec3(2, 3, 4).u32(2).u32(3).u32(4)),
              "getting uint, value:2000\ngetting uint, value:3000\ngetting uint, value:4000\n");
    EXPECT_EQ(b.centre, Vec3(0, 0, 0));
    EXPECT_EQ(b.size, Vec3(2, 3, 4));
    EXPECT_EQ(b.divisions.x, 2u);
    EXPECT_EQ(b.divisions.y, 3u);
    EXPECT_EQ(b.divisions.z, 4u);

    Box centred;
    // Presence 0x09 sets bit 0 (centre) and bit 3 (divisions.y), matching the bit order centre,
    // size, x, y, z; the unread divisions keep their default of 1.
    parseCapturing(centred, 0x09, ParamBytes().vec3(1, 2, 3).u32(5));
    EXPECT_EQ(centred.centre, Vec3(1, 2, 3));
    EXPECT_EQ(centred.divisions.y, 5u);
    EXPECT_EQ(centred.divisions.x, 1u);
}
