/*
 * Exercises SceneObject's geometry helpers directly on hand-built lists: quad splitting, appending
 * another object's geometry with face offsets and capacity limits, smooth normals built from face
 * normals and per-vertex face lists, cloning, and release. addTriangle appends three vertices with
 * a +z normal and texture coordinates taken from x and y, plus one triangle indexed from the
 * current vertex count, so repeated calls make disjoint triangles.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "mesh_test_support.h"
#include "scene_model/scene_object.h"

namespace {

// Triangle corners as an array, so whole faces compare in one EXPECT_EQ.
std::array<int32_t, 3> corners(const Triangle& f) { return {f.a, f.b, f.c}; }

void addTriangle(SceneObject& o, Vec3 a, Vec3 b, Vec3 c) {
    const int32_t base = o.vertices.count();
    for (const Vec3& v : {a, b, c}) {
        o.vertices.emplace(v);
        o.normals.emplace(0, 0, 1);
        o.texCoords.emplace(TexCoord{v.x, v.y});
    }
    o.faces.emplace(Triangle{base, base + 1, base + 2});
}

}  // namespace

TEST(SceneGeometry, QuadsSplitIntoTwoTrianglesInQuadOrder) {
    SceneObject o;
    // Each quad (a, b, c, d) becomes (a, b, d) and then (b, c, d), sharing the diagonal from b to
    // d.
    o.appendQuad(0, 1, 2, 3);
    o.appendQuad(4, 5, 6, 7);
    ASSERT_EQ(o.faces.count(), 4);
    EXPECT_EQ(corners(*o.faces[0]), (std::array{0, 1, 3}));
    EXPECT_EQ(corners(*o.faces[1]), (std::array{1, 2, 3}));
    EXPECT_EQ(corners(*o.faces[2]), (std::array{4, 5, 7}));
    EXPECT_EQ(corners(*o.faces[3]), (std::array{5, 6, 7}));
}

TEST(SceneGeometry, AppendGeometryOffsetsFacesIncludingTheOthersOwn) {
    SceneObject target, other;
    for (int i = 0; i < 5; ++i) {
        target.vertices.emplace(float(i), 0.0f, 0.0f);
        target.normals.emplace(0, 0, 1);
        target.texCoords.emplace(TexCoord{0, 0});
    }
    addTriangle(other, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

    // The target already had 5 vertices, so the other's (0, 1, 2) becomes (5, 6, 7).
    target.appendGeometry(other);
    ASSERT_EQ(target.faces.count(), 1);
    EXPECT_EQ(corners(*target.faces[0]), (std::array{5, 6, 7}));
    // The other object's own record is left offset: appending it twice
    // offsets it twice.
    EXPECT_EQ(corners(*other.faces[0]), (std::array{5, 6, 7}));
    EXPECT_EQ(target.vertices.count(), 8);
    EXPECT_EQ(*target.vertices[6], Vec3(0, 1, 0));
    EXPECT_EQ(target.normals.count(), 8);
    EXPECT_EQ(target.texCoords.count(), 8);
    // Records are copied, never shared.
    EXPECT_NE(target.vertices[5], other.vertices[0]);
    EXPECT_NE(target.faces[0], other.faces[0]);
}

TEST(SceneGeometry, AppendGeometryDropsTrianglesWhoseVerticesDidNotFit) {
    // A full vertex list ignores further vertices; a triangle naming one of
    // them would point past the list, so it is left out too.
    SceneObject target, other;
    // Leaves room for exactly 2 more vertices: the first triangle's first two fit, its third and
    // all of the second do not, so neither triangle is kept.
    for (int32_t i = 0; i < target.vertices.capacity() - 2; ++i) target.vertices.emplace(0, 0, 0);
    addTriangle(other, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    addTriangle(other, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    target.appendGeometry(other);
    EXPECT_EQ(target.vertices.count(), target.vertices.capacity());
    EXPECT_EQ(target.faces.count(), 0);

    SceneObject room, small;
    addTriangle(small, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    for (int32_t i = 0; i < room.vertices.capacity() - 3; ++i) room.vertices.emplace(0, 0, 0);
    room.appendGeometry(small);
    EXPECT_EQ(room.faces.count(), 1) << "a triangle that exactly fits is kept";
}

TEST(SceneGeometry, SmoothNormalsOfOneTriangleAreItsFaceNormal) {
    SceneObject o;
    o.vertices.emplace(0, 0, 0);
    o.vertices.emplace(1, 0, 0);
    o.vertices.emplace(0, 1, 0);
    o.faces.emplace(Triangle{0, 1, 2});
    // The face normal of (0, 0, 0), (1, 0, 0), (0, 1, 0) is (1, 0, 0) × (0, 1, 0) = (0, 0, 1);
    // with one face, every vertex normal is that face normal and every vertex's face list holds
    // face 0.
    o.computeSmoothNormals();
    ASSERT_EQ(o.faceNormals.count(), 1);
    EXPECT_EQ(*o.faceNormals[0], Vec3(0, 0, 1));
    ASSERT_EQ(o.normals.count(), 3);
    for (const auto& n : o.normals) EXPECT_EQ(*n, Vec3(0, 0, 1));
    ASSERT_EQ(o.vertexFaces.count(), 3);
    EXPECT_EQ(o.vertexFaces[1]->count, 1);
    EXPECT_EQ(o.vertexFaces[1]->items[0], 0);
}

TEST(SceneGeometry, SmoothNormalsAverageTheFacesSharingAVertex) {
    // One triangle in the plane z = 0 (normal +z), one in x = 0 (normal +x),
    // sharing the edge from (0, 0, 0) to (0, 1, 0); vertex 4 is used by none.
    SceneObject o;
    for (const Vec3& v : {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(5, 5, 5)}) {
        o.vertices.emplace(v);
    }
    o.faces.emplace(Triangle{0, 2, 1});
    o.faces.emplace(Triangle{0, 1, 3});
    o.computeSmoothNormals();
    EXPECT_EQ(*o.faceNormals[0], Vec3(0, 0, 1));
    EXPECT_EQ(*o.faceNormals[1], Vec3(1, 0, 0));
    // (0, 0, 1) plus (1, 0, 0), normalised, is (1/√2, 0, 1/√2) at the two shared vertices;
    // vertices 2 and 3 touch one face each and keep its normal.
    const float h = float(1 / std::sqrt(2.0));
    for (int shared : {0, 1}) {
        EXPECT_FLOAT_EQ(o.normals[shared]->x, h);
        EXPECT_FLOAT_EQ(o.normals[shared]->y, 0);
        EXPECT_FLOAT_EQ(o.normals[shared]->z, h);
    }
    EXPECT_EQ(*o.normals[2], Vec3(0, 0, 1));
    EXPECT_EQ(*o.normals[3], Vec3(1, 0, 0));
    EXPECT_EQ(*o.normals[4], Vec3(0, 0, 0)) << "no face: a zero normal, not NaN";
    EXPECT_EQ(o.vertexFaces[0]->count, 2);
}

TEST(SceneGeometry, SmoothNormalsCountAVertexNamedTwiceTwice) {
    SceneObject o;
    o.vertices.emplace(0, 0, 0);
    o.vertices.emplace(1, 0, 0);
    o.faces.emplace(Triangle{0, 1, 1});
    o.computeSmoothNormals();
    // Vertex 1 appears twice in face 0, so its face list gets two entries rather than one
    // deduplicated entry.
    EXPECT_EQ(o.vertexFaces[1]->capacity, 2);
    EXPECT_EQ(o.vertexFaces[1]->count, 2);
    EXPECT_EQ(*o.normals[1], Vec3(0, 0, 0)) << "a degenerate face adds a zero normal";
}

TEST(SceneGeometry, CloneGeometryCopiesFacesAndPerVertexRecordsOnly) {
    SceneObject o;
    addTriangle(o, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    o.quads.emplace(Quad{0, 1, 2, 0});
    o.position = {1, 1, 1};
    auto clone = o.cloneGeometry();
    EXPECT_EQ(snapshot(*clone), snapshot(o));
    EXPECT_NE(clone->vertices[0], o.vertices[0]);
    // cloneGeometry does not carry quads or position: the clone starts with no quads and at the
    // origin.
    EXPECT_EQ(clone->quads.count(), 0);
    EXPECT_EQ(clone->position, Vec3(0, 0, 0));
}

TEST(SceneGeometry, CloneGeometryCopiesOnlyTheTextureCoordinatesThereAre) {
    // After a Box an object has no texture coordinates at all.
    SceneObject o;
    addTriangle(o, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    o.texCoords.release();
    auto clone = o.cloneGeometry();
    EXPECT_EQ(clone->vertices.count(), 3);
    EXPECT_EQ(clone->normals.count(), 3);
    // Three vertices and normals but no texture coordinates: each list is copied to its own length
    // rather than assuming all three match.
    EXPECT_EQ(clone->texCoords.count(), 0);
}

TEST(SceneGeometry, ReleaseEmptiesEveryListAndKeepsTheCapacities) {
    SceneObject o;
    addTriangle(o, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    o.quads.emplace(Quad{0, 1, 2, 0});
    o.computeSmoothNormals();
    // computeSmoothNormals has filled vertexFaces and faceNormals, so release is checked on those
    // lists as well.
    o.release();
    EXPECT_TRUE(o.vertices.empty() && o.normals.empty() && o.texCoords.empty() && o.faces.empty() &&
                o.quads.empty() && o.vertexFaces.empty() && o.faceNormals.empty());
    EXPECT_EQ(o.vertices.capacity(), SceneObject::kGeometryCapacity);
}
