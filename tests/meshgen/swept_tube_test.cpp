/*
 * Checks SweptTube, which reads a parameter mask and byte stream into its fields and, when
 * applied, sweeps a ring of segments + 1 vertices along a circle or knot curve into a
 * SceneObject's vertices, normals, texture coordinates and triangles. Tubes are parsed with
 * parseCapturing and built with applyCapturing, and both return what the code printed. The tests
 * cover counts, vertex order, texture coordinates and face orientation. They also cover phase,
 * scale and origin, degenerate or oversized settings, and the curvePoint and ringFrame helpers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "meshgen/mesh_operations.h"
#include "meshgen/tube_curve.h"
#include "mesh_test_support.h"

namespace {

// Mask 0 reads no parameters and prints nothing, so every field keeps its default: scale 1, radius
// 0.5, 10 rings, 5 segments and the circle.
SweptTube defaultTube() {
    SweptTube tube;
    parseCapturing(tube, 0);
    return tube;
}

// The knot tube of the intro's object 1.
SweptTube knotTube() {
    SweptTube tube;
    // Mask 0x76 sets bits 1, 2, 4, 5 and 6. The parse test shows these read curveScale, radius,
    // rings, segments and curve in that order, and leave origin and ringPhase at their defaults.
    parseCapturing(tube, 0x76, ParamBytes().f32(2).f32(0.2f).u32(100).u32(24).u8(SweptTube::kKnot));
    return tube;
}

// The square ring of the intro's object 3.
SweptTube squareRing() {
    SweptTube tube;
    // Mask 0x39 sets bits 0, 3, 4 and 5, which read origin, ringPhase, rings and segments; the
    // curve stays the circle.
    parseCapturing(tube, 0x39, ParamBytes().vec3(5, 0, 0).f32(7).u32(4).u32(4));
    return tube;
}

void expectNear(const Vec3& actual, const Vec3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(SweptTube, CountsOfTheDefaultKnotAndSquareTubes) {
    struct Case {
        const char* name;
        SweptTube tube;
        int32_t vertices, triangles;
    };
    // Each tube has (rings + 1) × (segments + 1) vertices and rings × segments × 2 triangles. That
    // gives 11 × 6 = 66 and 100 by default, 101 × 25 = 2525 and 4800 for the knot, and 5 × 5 = 25
    // and 32 for the square ring.
    for (Case c : {Case{"default", defaultTube(), 66, 100}, Case{"knot", knotTube(), 2525, 4800},
                   Case{"square ring", squareRing(), 25, 32}}) {
        SCOPED_TRACE(c.name);
        SceneObject target;
        EXPECT_EQ(applyCapturing(c.tube, target), "frenet...\n");
        EXPECT_EQ(target.vertices.count(), c.vertices);
        EXPECT_EQ(target.normals.count(), c.vertices);
        EXPECT_EQ(target.texCoords.count(), c.vertices);
        EXPECT_EQ(target.faces.count(), c.triangles);
        EXPECT_EQ(target.quads.count(), 0) << "quads stay in the temporary object";
        for (const auto& n : target.normals) ASSERT_NEAR(n->length(), 1.0f, 1e-6);
    }
}

TEST(SweptTube, CircleFramePointsOutwardWithBinormalDown) {
    for (float t : {0.0f, 0.1f, 0.37f, 0.75f}) {
        SCOPED_TRACE(t);
        const Vec3 p = curvePoint(SweptTube::kCircle, t);
        // The tangent is a central difference over t ± 0.01, not an exact derivative.
        const Vec3 tangent = curvePoint(SweptTube::kCircle, t + 0.01f).subtract(curvePoint(SweptTube::kCircle, t - 0.01f));
        const RingFrame frame = ringFrame(p, tangent);
        const double a = 6.283185307179586 * t;
        expectNear(frame.normal, {float(std::cos(a)), float(std::sin(a)), 0}, 1e-6);
        expectNear(frame.binormal, {0, 0, -1}, 1e-6);
    }
}

TEST(SweptTube, DefaultRingSurroundsTheZAxisWithTrianglesFacingAwayFromItsCentreLine) {
    SweptTube tube = defaultTube();
    SceneObject target;
    applyCapturing(tube, target);
    // Ring k, vertex 0 lies on the outside: on the unit circle's radius, 1.5
    // from the z axis; vertex j and the ring's centre line point differ by
    // the tube radius.
    for (int32_t k = 0; k <= 10; ++k) {
        // Each ring holds segments + 1 = 6 vertices, so ring k starts at index 6k; its centre is
        // the unit circle point at angle 2πk / 10.
        const double a = 6.283185307179586 * k / 10;
        const Vec3 centre(float(std::cos(a)), float(std::sin(a)), 0);
        expectNear(*target.vertices[k * 6], centre.scaled(1.5f), 1e-6);
        for (int32_t j = 0; j <= 5; ++j) {
            const Vec3& v = *target.vertices[k * 6 + j];
            EXPECT_NEAR(v.subtract(centre).length(), 0.5f, 1e-6);
            // Scaling the offset by 2, that is dividing by the 0.5 radius, gives the unit normal
            // the mesh must store.
            expectNear(*target.normals[k * 6 + j], v.subtract(centre).scaled(2), 1e-6);
        }
    }
    for (const auto& f : target.faces) {
        const Vec3 c = faceCentre(target, *f);
        // Normalising the face centre's xy projection gives the nearest point of the unit circle,
        // which the test takes as the centre line; a positive dot product means the face turns
        // away from it.
        Vec3 axisPoint(c.x, c.y, 0);
        axisPoint.normalise();
        ASSERT_GT(dot(faceNormal(target, *f), c.subtract(axisPoint)), 0);
    }
}

TEST(SweptTube, VertexOrderQuadsAndTextureCoordinates) {
    SweptTube tube = defaultTube();
    SceneObject target;
    applyCapturing(tube, target);
    // The first quad is (v(0,1), v(1,1), v(1,0), v(0,0)) = (1, 7, 6, 0).
    const Triangle& first = *target.faces[0];
    const Triangle& second = *target.faces[1];
    // With v(k, j) = 6k + j, the quad's two triangles share the edge from 7 to 0.
    EXPECT_EQ((std::array{first.a, first.b, first.c}), (std::array{1, 7, 0}));
    EXPECT_EQ((std::array{second.a, second.b, second.c}), (std::array{7, 6, 0}));
    // u runs 0..4 around, v 0..24 along; first and last ring and first and
    // last vertex of a ring are separate vertices at the same place.
    EXPECT_FLOAT_EQ(target.texCoords[0]->u, 0);
    // u is j × 4 / 5 and v is k × 24 / 10. So vertex 2 gets u 1.6, vertex 6 (ring 1) gets v 2.4,
    // and vertex 65 (ring 10, j 5) gets v 24.
    EXPECT_NEAR(target.texCoords[5]->u, 4, 1e-6);
    EXPECT_NEAR(target.texCoords[2]->u, 1.6, 1e-6);
    EXPECT_FLOAT_EQ(target.texCoords[6]->v, 2.4f);
    EXPECT_FLOAT_EQ(target.texCoords[65]->v, 24);
    expectNear(*target.vertices[0], *target.vertices[5], 1e-6);
    expectNear(*target.vertices[0], *target.vertices[60], 1e-6);
}

TEST(SweptTube, PhaseTurnsRingsAndLeavesTextureCoordinates) {
    SweptTube plain = defaultTube(), turned = defaultTube();
    turned.ringPhase = 0.5f;
    SceneObject a, b;
    applyCapturing(plain, a);
    applyCapturing(turned, b);
    EXPECT_EQ(snapshot(a).texCoords, snapshot(b).texCoords);
    EXPECT_GT(b.vertices[0]->subtract(*a.vertices[0]).length(), 0.1f);
    // Vertex 0 of ring 0 turned by 0.5 radians from the outside towards -z.
    expectNear(*b.normals[0], {float(std::cos(0.5)), 0, float(-std::sin(0.5))}, 1e-6);
}

TEST(SweptTube, ScaleAndOriginMoveVerticesButNormalsStayUnit) {
    SweptTube tube = defaultTube();
    tube.curveScale = 3;
    tube.origin = {0, 0, 10};
    SceneObject target;
    applyCapturing(tube, target);
    // 4.5 is 3 × 1.5, so the scale multiplies the tube radius as well as the curve point, and the
    // origin is added afterwards.
    expectNear(*target.vertices[0], {4.5f, 0, 10}, 1e-5);
    for (const auto& n : target.normals) ASSERT_NEAR(n->length(), 1.0f, 1e-6);
}

TEST(SweptTube, DegenerateSettingsGiveNoTubeInsteadOfNaN) {
    struct Case {
        const char* name;
        uint32_t rings, segments;
        uint8_t curve;
    };
    // Curve 2 is neither the circle nor the knot. 200 × 200 gives 201 × 201 = 40401 vertices. 123
    // × 123 gives 2 × 123 × 123 = 30258 triangles, above the 30000 of the 120 × 125 tube built
    // below.
    for (const Case c : {Case{"no rings", 0, 5, 0}, Case{"no segments", 10, 0, 0}, Case{"no such curve", 10, 5, 2},
                         Case{"too many vertices", 200, 200, 0}, Case{"too many triangles", 123, 123, 1}}) {
        SCOPED_TRACE(c.name);
        SweptTube tube = defaultTube();
        tube.rings = c.rings;
        tube.segments = c.segments;
        tube.curve = c.curve;
        SceneObject target;
        // Even when nothing is built, apply prints the same line and leaves the target empty
        // rather than holding NaN positions.
        EXPECT_EQ(applyCapturing(tube, target), "frenet...\n");
        EXPECT_EQ(target.vertices.count(), 0);
        EXPECT_EQ(target.faces.count(), 0);
    }
    SweptTube largest = defaultTube();
    largest.rings = 120;
    largest.segments = 125;
    SceneObject target;
    applyCapturing(largest, target);
    EXPECT_EQ(target.faces.count(), 30000) << "the largest tube that fits is built whole";
}

TEST(SweptTube, FrameWithoutADirectionFromTheOriginStaysDefined) {
    // At the origin, or heading straight away from it, the direction to the
    // point leaves the ring's turn open; the frame is still unit and square.
    const Vec3 tangents[] = {{0, 0, 1}, {1, 0, 0}, {1, 2, 3}};
    for (const Vec3& tangent : tangents) {
        // The point is either the origin or twice the tangent, so the direction to it is zero or
        // parallel to the tangent.
        for (const Vec3& point : {Vec3(0, 0, 0), tangent.scaled(2)}) {
            const RingFrame f = ringFrame(point, tangent);
            for (const Vec3& axis : {f.tangent, f.normal, f.binormal}) {
                ASSERT_FALSE(std::isnan(axis.x) || std::isnan(axis.y) || std::isnan(axis.z));
                ASSERT_NEAR(axis.length(), 1.0f, 1e-6);
            }
            EXPECT_NEAR(dot(f.normal, f.tangent), 0, 1e-6);
            EXPECT_NEAR(dot(f.binormal, f.tangent), 0, 1e-6);
            EXPECT_NEAR(dot(f.normal, f.binormal), 0, 1e-6);
        }
    }
}

TEST(SweptTube, ParseReadsPresentParametersAndPrintsItsUint32s) {
    SweptTube tube;
    // Each uint32 read prints one line; the mask-0 parse below reads nothing and prints nothing.
    EXPECT_EQ(parseCapturing(tube, 0x76, ParamBytes().f32(2).f32(0.2f).u32(100).u32(24).u8(1)),
              "getting uint, value:64000\ngetting uint, value:18000\n");
    EXPECT_EQ(tube.origin, Vec3(0, 0, 0));
    EXPECT_EQ(tube.curveScale, 2.0f);
    EXPECT_EQ(tube.radius, 0.2f);
    EXPECT_EQ(tube.ringPhase, 0.0f);
    EXPECT_EQ(tube.rings, 100u);
    EXPECT_EQ(tube.segments, 24u);
    EXPECT_EQ(tube.curve, SweptTube::kKnot);

    SweptTube defaults;
    EXPECT_EQ(parseCapturing(defaults, 0), "");
    EXPECT_EQ(defaults.curveScale, 1.0f);
    EXPECT_EQ(defaults.radius, 0.5f);
    EXPECT_EQ(defaults.rings, 10u);
    EXPECT_EQ(defaults.segments, 5u);
    EXPECT_EQ(defaults.curve, SweptTube::kCircle);

    SweptTube ring;
    EXPECT_EQ(parseCapturing(ring, 0x39, ParamBytes().vec3(5, 0, 0).f32(7).u32(4).u32(4)),
              "getting uint, value:4000\ngetting uint, value:4000\n");
    EXPECT_EQ(ring.origin, Vec3(5, 0, 0));
    EXPECT_EQ(ring.ringPhase, 7.0f);
}
