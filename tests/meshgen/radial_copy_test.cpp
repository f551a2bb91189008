/*
 * Applies RadialCopy to meshes built by hand or by SweptTube and checks how the copies are turned,
 * indexed and limited. In kTurnAboutZ mode each instance turns the target's current geometry about
 * z by a further sweepAngle / instances degrees, while other modes stack unturned copies; faces
 * are offset to their copy's vertices, and the lists stop growing at capacity. The last test
 * covers which parameters parse prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "meshgen/mesh_operations.h"
#include "mesh_test_support.h"

namespace {

RadialCopy radialCopy(int32_t sweepAngle, uint32_t instances, uint32_t mode = RadialCopy::kTurnAboutZ) {
    RadialCopy copy;
    copy.sweepAngle = sweepAngle;
    copy.instances = instances;
    copy.mode = mode;
    return copy;
}

// One triangle off the z axis, with a normal and texture coordinates.
void addMarker(SceneObject& o) {
    o.vertices.emplace(2, 0, 1);
    o.vertices.emplace(3, 0, 1);
    o.vertices.emplace(2, 1, 1);
    for (int i = 0; i < 3; ++i) {
        o.normals.emplace(1, 0, 0);
        o.texCoords.emplace(TexCoord{float(i), 0.5f});
    }
    o.faces.emplace(Triangle{0, 1, 2});
}

}  // namespace

TEST(RadialCopy, TheIntrosRingOfRingsCopiesAllEarlierInstances) {
    SweptTube ring;
    // Presence 0x39 sets bits 0, 3, 4 and 5, so four values are read; the resulting tube has 25
    // vertices and 32 triangles.
    parseCapturing(ring, 0x39, ParamBytes().vec3(5, 0, 0).f32(7).u32(4).u32(4));
    SceneObject target;
    applyCapturing(ring, target);
    ASSERT_EQ(target.vertices.count(), 25);

    RadialCopy tenfold = radialCopy(360, 10), sixfold = radialCopy(360, 6);
    EXPECT_EQ(applyCapturing(tenfold, target), "");
    // Ten instances of 25 vertices and 32 triangles give 250 and 320; the sixfold copy then turns
    // all 250 as one block, giving 1500 and 1920.
    EXPECT_EQ(target.vertices.count(), 250);
    EXPECT_EQ(target.faces.count(), 320);
    applyCapturing(sixfold, target);
    EXPECT_EQ(target.vertices.count(), 1500);
    EXPECT_EQ(target.faces.count(), 1920);
    EXPECT_EQ(target.normals.count(), 1500);
    EXPECT_EQ(target.texCoords.count(), 1500);
    for (const auto& f : target.faces) ASSERT_LT(std::max({f->a, f->b, f->c}), 1500);
    // Instance 1 of the first copy is the ring turned by 36 degrees.
    const Vec3& v = *target.vertices[25];
    EXPECT_NEAR(std::atan2(v.y, v.x) - std::atan2(target.vertices[0]->y, target.vertices[0]->x), std::numbers::pi / 5, 1e-6);
}

TEST(RadialCopy, HalfTurnInTwoInstancesTurnsTheCopyByAQuarter) {
    SceneObject target;
    addMarker(target);
    // 180 degrees over 2 instances: instance 0 is the original, instance 1 is turned by 90 degrees
    // and appended as vertices 3 to 5 and face 1.
    RadialCopy copy = radialCopy(180, 2);
    applyCapturing(copy, target);
    ASSERT_EQ(target.vertices.count(), 6);
    // (x, y, z) turned by 90 degrees is (-y, x, z); normals turn alike,
    // texture coordinates and faces are copied, faces offset.
    const float tolerance = 1e-6f;
    EXPECT_NEAR(target.vertices[3]->x, 0, tolerance);
    EXPECT_NEAR(target.vertices[3]->y, 2, tolerance);
    EXPECT_EQ(target.vertices[3]->z, 1);
    EXPECT_NEAR(target.vertices[5]->x, -1, tolerance);
    EXPECT_NEAR(target.vertices[5]->y, 2, tolerance);
    EXPECT_NEAR(target.normals[3]->x, 0, tolerance);
    EXPECT_NEAR(target.normals[3]->y, 1, tolerance);
    // Texture coordinate 4 is the copy of coordinate 1, whose u is 1.
    EXPECT_EQ(target.texCoords[4]->u, 1);
    EXPECT_EQ(target.faces[1]->a, 3);
    EXPECT_EQ(target.faces[1]->c, 5);
}

TEST(RadialCopy, ModesOtherThanTwoStackCopiesInPlace) {
    for (uint32_t mode : {0u, 1u, 3u}) {
        SCOPED_TRACE(mode);
        SceneObject target;
        addMarker(target);
        RadialCopy copy = radialCopy(360, 3, mode);
        applyCapturing(copy, target);
        ASSERT_EQ(target.vertices.count(), 9);
        // Modes 0, 1 and 3 do not turn, so each copy equals the original; face 2 still points at
        // the third copy's vertices, 6 to 8.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(*target.vertices[i], *target.vertices[i % 3]);
        EXPECT_EQ(target.faces[2]->a, 6);
    }
}

TEST(RadialCopy, AddsNothingWithoutGeometryOrWithOneInstance) {
    SceneObject empty;
    RadialCopy many = radialCopy(360, 10);
    applyCapturing(many, empty);
    EXPECT_EQ(empty.vertices.count(), 0);
    EXPECT_EQ(empty.faces.count(), 0);
    // Zero or one instance leaves the original alone.
    for (uint32_t instances : {0u, 1u}) {
        SceneObject target;
        addMarker(target);
        RadialCopy none = radialCopy(360, instances);
        applyCapturing(none, target);
        EXPECT_EQ(target.vertices.count(), 3);
    }
}

TEST(RadialCopy, InstancesBeyondTheListsFillThemAndStop) {
    // Four billion instances of a triangle: the vertex list fills at 30000
    // and no triangle names a vertex that was not stored.
    SceneObject target;
    addMarker(target);
    RadialCopy huge = radialCopy(360, 0xFFFFFFFFu);
    // Three vertices per instance fill the 30000-entry list after the original plus 9999 copies;
    // vertices beyond it are dropped, and so are their triangles.
    applyCapturing(huge, target);
    EXPECT_EQ(target.vertices.count(), 30000);
    EXPECT_EQ(target.faces.count(), 10000);
    for (const auto& f : target.faces) ASSERT_LT(std::max({f->a, f->b, f->c}), 30000);
}

TEST(RadialCopy, ParseReadsTheAngleQuietlyAndPrintsTheOtherUint32s) {
    RadialCopy copy;
    // The angle is read without output while instances is echoed; mode, unread, keeps its default
    // of kTurnAboutZ.
    EXPECT_EQ(parseCapturing(copy, 0x03, ParamBytes().u32(360).u32(10)), "getting uint, value:a000\n");
    EXPECT_EQ(copy.sweepAngle, 360);
    EXPECT_EQ(copy.instances, 10u);
    EXPECT_EQ(copy.mode, RadialCopy::kTurnAboutZ);

    RadialCopy defaults;
    EXPECT_EQ(parseCapturing(defaults, 0), "");
    EXPECT_EQ(defaults.sweepAngle, 0);
    EXPECT_EQ(defaults.instances, 5u);
    EXPECT_EQ(defaults.mode, 2u);

    RadialCopy negative;
    // Presence 0x05 skips bit 1, so the second uint32 goes to mode; the angle is signed, so
    // uint32_t(-90) reads back as -90.
    EXPECT_EQ(parseCapturing(negative, 0x05, ParamBytes().u32(uint32_t(-90)).u32(7)), "getting uint, value:7000\n");
    EXPECT_EQ(negative.sweepAngle, -90);
    EXPECT_EQ(negative.mode, 7u);
}
