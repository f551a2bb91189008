/*
 * Tests SceneObject's starting state, then build and packedGeometry. build runs the object's
 * operations in list order on the object itself, and packedGeometry flattens the filled vertex,
 * normal, texture-coordinate and face lists into flat float and index arrays. The local
 * AppendGeometry operation supplies known geometry, offsetting its triangle corners by the
 * vertices already present, so several pieces packed together keep valid indices.
 */
#include "scene_model/scene_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_operations.h"

namespace {

// A mesh operation that appends fixed geometry to its target, numbering its
// triangle corners from the target's vertex count.
class AppendGeometry final : public Operation {
public:
    AppendGeometry(std::vector<Vec3> points, std::vector<TexCoord> uvs, std::vector<Triangle> triangles)
        : points_(std::move(points)), uvs_(std::move(uvs)), triangles_(std::move(triangles)) {}

    void apply() override {
        // Read before any vertex is appended, so this piece's triangles point at its own vertices;
        // for the second piece in the build test base is 3, and {0, 2, 1} becomes {3, 5, 4}.
        const int32_t base = target->vertices.count();
        for (const Vec3& p : points_) {
            target->vertices.append(std::make_unique<Vec3>(p));
            // The normal copies x and y and sets z to 1, so the packed normals differ from the
            // positions only in every third float, which the build test checks.
            target->normals.append(std::make_unique<Vec3>(Vec3(p.x, p.y, 1)));
        }
        for (const TexCoord& uv : uvs_) target->texCoords.append(std::make_unique<TexCoord>(uv));
        for (const Triangle& t : triangles_) {
            target->faces.append(std::make_unique<Triangle>(Triangle{base + t.a, base + t.b, base + t.c}));
        }
    }
    // Parsing takes nothing from the bytes; the geometry comes only from the constructor.
    void parse(uint8_t, const uint8_t*, int32_t) override {}
    int32_t typeId() const override { return 250; }
    // The clone carries copies of all three lists, so it appends the same geometry as the
    // original.
    std::unique_ptr<Operation> clone() const override { return std::make_unique<AppendGeometry>(points_, uvs_, triangles_); }

private:
    std::vector<Vec3> points_;
    std::vector<TexCoord> uvs_;
    std::vector<Triangle> triangles_;
};

}  // namespace

TEST(SceneObject, ConstructedState) {
    SceneObject object;
    EXPECT_EQ(object.position, Vec3(0, 0, 0));
    EXPECT_EQ(object.rotation, Vec3(0, 0, 0));
    EXPECT_EQ(object.scale, Vec3(1, 1, 1));
    EXPECT_EQ(object.auxVector, Vec3(0, 0, 0));
    // No animation track is set on a new object.
    for (const auto& track : object.tracks) EXPECT_EQ(track, nullptr);
    // Capacity, not count, is checked: the lists start empty but reserved at these fixed sizes.
    EXPECT_EQ(object.quads.capacity(), 22000);
    EXPECT_EQ(object.operations.capacity(), 22000);
    EXPECT_EQ(object.vertexFaces.capacity(), 22000);
    for (int32_t capacity : {object.faces.capacity(), object.texCoords.capacity(), object.vertices.capacity(),
                             object.normals.capacity(), object.faceNormals.capacity()}) {
        EXPECT_EQ(capacity, 30000);
    }
}

TEST(SceneObjectBuild, RunsItsOperationsInOrderOnItselfAndPacksTheGeometry) {
    SceneObject object;
    object.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<TexCoord>{{0, 0}, {1, 0}, {0, 1}},
        std::vector<Triangle>{{0, 1, 2}}));
    object.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, std::vector<TexCoord>{{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}},
        std::vector<Triangle>{{0, 2, 1}}));
    // append hands back the stored operation, kept here to read what the recorder saw after build.
    auto* recorder = object.operations.append(std::make_unique<RecordingOperation>(100));

    object.build();

    // Exactly one entry: build applied the recorder once, with the object itself as its target.
    EXPECT_EQ(dynamic_cast<RecordingOperation*>(recorder)->targetsSeen, std::vector<SceneObject*>{&object});
    const PackedGeometry packed = object.packedGeometry();
    // Three floats per position and normal, two per texture coordinate, three
    // indices per face.
    EXPECT_EQ(packed.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}));
    // Each normal is the position with z replaced by 1, as AppendGeometry writes it.
    EXPECT_EQ(packed.normals, (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1, 5, 5, 1, 6, 5, 1, 5, 6, 1}));
    EXPECT_EQ(packed.texCoords, (std::vector<float>{0, 0, 1, 0, 0, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1}));
    // The second face {0, 2, 1} was offset by the three vertices of the first piece.
    EXPECT_EQ(packed.indices, (std::vector<int32_t>{0, 1, 2, 3, 5, 4}));

    // Packing copies out of the lists and leaves them filled.
    EXPECT_EQ(object.vertices.count(), 6) << "the geometry lists stay filled";
    EXPECT_EQ(object.faces.count(), 2);
}

TEST(SceneObjectBuild, AnObjectWithoutOperationsPacksNothing) {
    SceneObject object;
    object.build();
    const PackedGeometry packed = object.packedGeometry();
    EXPECT_TRUE(packed.positions.empty());
    EXPECT_TRUE(packed.normals.empty());
    EXPECT_TRUE(packed.texCoords.empty());
    EXPECT_TRUE(packed.indices.empty());
}

// Packing gives two texture floats per vertex, whatever number of coordinates the operations
// appended.
TEST(SceneObjectBuild, TextureCoordinatesThatDoNotMatchTheVerticesStayInsideThePackedArrays) {
    // Fewer coordinates than vertices (Box adds none): the rest are zero.
    SceneObject fewer;
    fewer.operations.append(std::make_unique<AppendGeometry>(std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}},
                                                             std::vector<TexCoord>{{0.25f, 0.75f}},
                                                             std::vector<Triangle>{}));
    fewer.build();
    // Two vertices and one coordinate: four floats, the second vertex's pair filled with zeros.
    EXPECT_EQ(fewer.packedGeometry().texCoords, (std::vector<float>{0.25f, 0.75f, 0, 0}));

    // More coordinates than vertices: only one per vertex is packed.
    SceneObject more;
    more.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{1, 1, 1}}, std::vector<TexCoord>{{0.5f, 0.5f}, {9, 9}, {9, 9}}, std::vector<Triangle>{}));
    more.build();
    // One vertex and three coordinates: only the first pair is packed.
    EXPECT_EQ(more.packedGeometry().texCoords, (std::vector<float>{0.5f, 0.5f}));
}
