/*
 * Builds Sphere operations through applyCapturing and checks the subdivided icosahedron they
 * produce: counts per level and the level cap, the first vertices and faces, radius and centre,
 * outward or inward winding, texture coordinates, appending after existing geometry, and parsing.
 * The last two tests run subdivisionPass beside referenceSubdivisionPass, a full-scan version, and
 * require identical lists, first on the icosahedron and then on random crowded vertices where
 * several existing vertices match one midpoint.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "meshgen/mesh_operations.h"
#include "meshgen/sphere_subdivision.h"
#include "mesh_test_support.h"
#include "support/reference_subdivision.h"

namespace {

// Sets the fields directly, bypassing parse.
Sphere sphereWith(float radius, uint8_t levels, Vec3 centre = {0, 0, 0}, uint8_t inward = 0) {
    Sphere s;
    s.radius = radius;
    s.levels = levels;
    s.centre = centre;
    s.inward = inward;
    return s;
}

}  // namespace

TEST(Sphere, CountsGrowFourfoldPerLevel) {
    struct Case {
        uint8_t levels;
        int32_t vertices, faces;
    };
    // Each level splits every triangle into four and adds one vertex per edge: 20·4^L faces and
    // 10·4^L + 2 vertices, so level 3 gives 1280 and 642 and level 5 gives 20480 and 10242.
    for (const Case c : {Case{0, 12, 20}, Case{1, 42, 80}, Case{3, 642, 1280}, Case{5, 10242, 20480}}) {
        SCOPED_TRACE(int(c.levels));
        Sphere s = sphereWith(1, c.levels);
        SceneObject target;
        applyCapturing(s, target);
        EXPECT_EQ(target.vertices.count(), c.vertices);
        EXPECT_EQ(target.faces.count(), c.faces);
        EXPECT_EQ(target.normals.count(), c.vertices);
        EXPECT_EQ(target.texCoords.count(), c.vertices);
    }
}

TEST(Sphere, LevelsBeyondFiveStopAtFiveInsteadOfOverflowingTheLists) {
    Sphere s = sphereWith(1, 6);
    SceneObject target;
    // The printed level is still the requested 6; only the mesh stops at level 5's counts.
    EXPECT_EQ(applyCapturing(s, target), "spehere::render()\nnumLevels: 6\n");
    EXPECT_EQ(target.vertices.count(), 10242);
    EXPECT_EQ(target.faces.count(), 20480);
}

TEST(Sphere, LevelZeroIsTheIcosahedronWithNormalsAlongTheVertices) {
    Sphere s = sphereWith(2, 0);
    SceneObject target;
    applyCapturing(s, target);
    EXPECT_FLOAT_EQ(target.vertices[0]->x, 2 * 0.8506507873535156f);
    EXPECT_FLOAT_EQ(target.vertices[0]->y, 2 * 0.525731086730957f);
    const Triangle& first = *target.faces[0];
    EXPECT_EQ((std::array{first.a, first.b, first.c}), (std::array{4, 8, 7}));
    // Normals are the unit directions of the vertices, so at radius 2 each one is its vertex
    // halved.
    for (int32_t i = 0; i < 12; ++i) {
        const Vec3& v = *target.vertices[i];
        const Vec3& n = *target.normals[i];
        EXPECT_NEAR(n.x, v.x / 2, 1e-6);
        EXPECT_NEAR(n.y, v.y / 2, 1e-6);
        EXPECT_NEAR(n.z, v.z / 2, 1e-6);
    }
}

TEST(Sphere, FirstFaceAfterOneLevelUsesTheMidpointsOfItsEdges) {
    Sphere s = sphereWith(1, 1);
    SceneObject target;
    applyCapturing(s, target);
    const Triangle& f = *target.faces[0];
    // The level-0 vertices keep indices 0 to 11, and the first child of face (4, 8, 7) is the
    // triangle at corner 8.
    EXPECT_EQ((std::array{f.a, f.b, f.c}), (std::array{12, 8, 13}));
    // 12, 13, 14 are the midpoints of (4, 8), (8, 7), (4, 7), projected.
    SceneObject ico;
    Sphere bare = sphereWith(1, 0);
    applyCapturing(bare, ico);
    const std::pair<int, int> edges[] = {{4, 8}, {8, 7}, {4, 7}};
    for (int k = 0; k < 3; ++k) {
        Vec3 mid = ico.vertices[edges[k].first]->add(*ico.vertices[edges[k].second]);
        // The unit-sphere midpoint is the normalised sum of the endpoints; no halving is needed
        // before normalising.
        mid.normalise();
        const Vec3& v = *target.vertices[12 + k];
        EXPECT_NEAR(v.x, mid.x, 1e-6);
        EXPECT_NEAR(v.y, mid.y, 1e-6);
        EXPECT_NEAR(v.z, mid.z, 1e-6);
    }
}

TEST(Sphere, VerticesLieAtTheRadiusFromTheCentreAndFacesPointOutward) {
    const Vec3 centre(1, -2, 3);
    Sphere s = sphereWith(4, 3, centre);
    SceneObject target;
    applyCapturing(s, target);
    for (const auto& v : target.vertices) EXPECT_NEAR(v->subtract(centre).length(), 4.0f, 1e-5);
    for (const auto& f : target.faces) {
        // Every face's cross-product normal points away from the moved centre.
        ASSERT_GT(dot(faceNormal(target, *f), faceCentre(target, *f).subtract(centre)), 0);
    }
    // The centre moves vertices only: normals and texture coordinates are
    // those of the sphere at the origin.
    Sphere atOrigin = sphereWith(4, 3);
    SceneObject plain;
    applyCapturing(atOrigin, plain);
    EXPECT_EQ(snapshot(target).normals, snapshot(plain).normals);
    EXPECT_EQ(snapshot(target).texCoords, snapshot(plain).texCoords);
}

TEST(Sphere, InwardNegatesNormalsAndReversesEveryTriangle) {
    Sphere in = sphereWith(10, 2, {0, 0, 0}, 1);
    SceneObject inside;
    applyCapturing(in, inside);
    ASSERT_EQ(inside.vertices.count(), 162);
    ASSERT_EQ(inside.faces.count(), 320);
    // Reversed faces find their midpoints in another order, so vertex
    // indices differ from the outward sphere's; each normal is still its own
    // vertex's direction, negated.
    for (int32_t i = 0; i < inside.vertices.count(); ++i) {
        const Vec3 n = *inside.normals[i];
        const Vec3 v = *inside.vertices[i];
        EXPECT_NEAR(n.x, -v.x / 10, 1e-6);
        EXPECT_NEAR(n.y, -v.y / 10, 1e-6);
        EXPECT_NEAR(n.z, -v.z / 10, 1e-6);
    }
    for (const auto& f : inside.faces) {
        // Measured from the origin, which is the centre here; every face normal now points inward.
        ASSERT_LT(dot(faceNormal(inside, *f), faceCentre(inside, *f)), 0);
    }
    const Triangle& first = *inside.faces[0];
    EXPECT_EQ(first.b, 8) << "(7, 8, 4) splits into (m(7, 8), 8, m(8, 4)) first";
}

TEST(Sphere, TextureCoordinatesDependOnlyOnXAndY) {
    Sphere s = sphereWith(3, 3);
    SceneObject target;
    applyCapturing(s, target);
    for (int32_t i = 0; i < target.vertices.count(); ++i) {
        Vec3 unit = *target.vertices[i];
        unit.normalise();
        const TexCoord& t = *target.texCoords[i];
        // u and v are the unit direction's x and y mapped from [-1, 1] to [0, 1]; z plays no part.
        EXPECT_NEAR(t.u, (unit.x + 1) * 0.5, 1e-6);
        EXPECT_NEAR(t.v, (unit.y + 1) * 0.5, 1e-6);
    }
    // Vertices 5 and 6 are 4 and 7 mirrored through the plane z = 0.
    EXPECT_EQ(target.texCoords[4]->u, target.texCoords[5]->u);
    EXPECT_EQ(target.texCoords[4]->v, target.texCoords[5]->v);
    EXPECT_EQ(target.texCoords[7]->u, target.texCoords[6]->u);
}

TEST(Sphere, AppendsAfterTheTargetsGeometry) {
    Sphere first = sphereWith(1, 0), second = sphereWith(1, 0, {5, 0, 0});
    SceneObject target;
    applyCapturing(first, target);
    applyCapturing(second, target);
    EXPECT_EQ(target.vertices.count(), 24);
    const Triangle& f = *target.faces[20];
    // The second sphere's 12 vertices start at index 12, so its first face (4, 8, 7) becomes face
    // 20 as (16, 20, 19).
    EXPECT_EQ((std::array{f.a, f.b, f.c}), (std::array{16, 20, 19}));
}

TEST(Sphere, ParseReadsPresentParametersAndDefaultsTheRest) {
    Sphere defaults;
    EXPECT_EQ(parseCapturing(defaults, 0x00), "");
    EXPECT_EQ(defaults.radius, 1.0f);
    EXPECT_EQ(defaults.levels, 2);
    EXPECT_EQ(defaults.centre, Vec3(0, 0, 0));
    EXPECT_EQ(defaults.inward, 0);
    SceneObject target;
    EXPECT_EQ(applyCapturing(defaults, target), "spehere::render()\nnumLevels: 2\n");

    // Object 0 of the intro: 10.0, 3 levels, centre absent, inward.
    Sphere sky;
    // Presence 0x0B sets bits 0, 1 and 3: radius and levels are read, the centre (bit 2) is
    // skipped, and the next byte is inward. Sphere parsing prints nothing.
    EXPECT_EQ(parseCapturing(sky, 0x0B, ParamBytes().f32(10).u8(3).u8(1)), "");
    EXPECT_EQ(sky.radius, 10.0f);
    EXPECT_EQ(sky.levels, 3);
    EXPECT_EQ(sky.centre, Vec3(0, 0, 0));
    EXPECT_EQ(sky.inward, 1);

    Sphere all;
    // With all four bits set, the bytes run radius, levels, centre, inward.
    parseCapturing(all, 0x0F, ParamBytes().f32(2).u8(1).vec3(1, 2, 3).u8(0));
    EXPECT_EQ(all.centre, Vec3(1, 2, 3));
    EXPECT_EQ(all.levels, 1);
}

TEST(SphereSubdivision, EqualsTheFullScanOnTheIcosahedronAtEveryLevel) {
    for (uint8_t inward : {0, 1}) {
        // Both passes start from the same list: the icosahedron of a level-0
        // sphere of radius 1.
        Sphere ico = sphereWith(1, 0, {0, 0, 0}, inward);
        // Two separate targets, so each pass works on its own lists.
        SceneObject fast, slow;
        applyCapturing(ico, fast);
        applyCapturing(ico, slow);
        // Levels 1 to 4 build on each other, each pass feeding the next, so an early difference
        // carries through.
        for (int level = 1; level <= 4; ++level) {
            SCOPED_TRACE(level);
            subdivisionPass(fast);
            referenceSubdivisionPass(slow);
            ASSERT_EQ(snapshot(fast).faces, snapshot(slow).faces);
            ASSERT_EQ(snapshot(fast).vertices, snapshot(slow).vertices);
        }
    }
}

TEST(SphereSubdivision, KeepsTheLastMatchAmongCrowdedNearVertices) {
    // Vertices crowded within a few match distances of a handful of points,
    // straddling cell edges, so that midpoints often have several matches
    // and the last one must win, exactly as in the full scan.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-3e-4f, 3e-4f);
    std::uniform_int_distribution<int> pick(0, 5);
    const Vec3 anchors[6] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0.25f, 0.25f, 0}, {1.0f / 2048, 0, 0}, {0, 0, -0.5f}};
    SceneObject fast, slow;
    for (int i = 0; i < 60; ++i) {
        const Vec3& a = anchors[pick(random)];
        const Vec3 v(a.x + jitter(random), a.y + jitter(random), a.z + jitter(random));
        fast.vertices.emplace(v);
        slow.vertices.emplace(v);
    }
    std::uniform_int_distribution<int32_t> corner(0, 59);
    for (int t = 0; t < 40; ++t) {
        // Corners are drawn independently, so some triangles repeat a vertex; both passes must
        // treat them alike.
        const Triangle f{corner(random), corner(random), corner(random)};
        fast.faces.emplace(f);
        slow.faces.emplace(f);
    }
    for (int level = 1; level <= 2; ++level) {
        subdivisionPass(fast);
        referenceSubdivisionPass(slow);
        // Whole snapshots, normals and texture coordinates included, must match after each pass.
        ASSERT_EQ(snapshot(fast), snapshot(slow)) << "pass " << level;
    }
}
