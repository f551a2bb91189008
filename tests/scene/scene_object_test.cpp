#include "scene_model/scene_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/console.h"
#include "scene/scene.h"
#include "test_operations.h"
#include "tests/support/fake_renderer.h"

namespace {

// A mesh operation that appends fixed geometry to its target, numbering its
// triangle corners from the target's vertex count.
class AppendGeometry final : public Operation {
public:
    AppendGeometry(std::vector<Vec3> points, std::vector<TexCoord> uvs, std::vector<Triangle> triangles)
        : points_(std::move(points)), uvs_(std::move(uvs)), triangles_(std::move(triangles)) {}

    void apply() override {
        const int32_t base = target->vertices.count();
        for (const Vec3& p : points_) {
            target->vertices.append(std::make_unique<Vec3>(p));
            target->normals.append(std::make_unique<Vec3>(Vec3(p.x, p.y, 1)));
        }
        for (const TexCoord& uv : uvs_) target->texCoords.append(std::make_unique<TexCoord>(uv));
        for (const Triangle& t : triangles_) {
            target->faces.append(std::make_unique<Triangle>(Triangle{base + t.a, base + t.b, base + t.c}));
        }
    }
    void parse(uint8_t, const uint8_t*, int32_t) override {}
    int32_t typeId() const override { return 250; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<AppendGeometry>(points_, uvs_, triangles_); }

private:
    std::vector<Vec3> points_;
    std::vector<TexCoord> uvs_;
    std::vector<Triangle> triangles_;
};

template <class T>
std::vector<T> valuesOf(const FakeRenderer::Upload& upload) {
    std::vector<T> values(upload.bytes.size() / sizeof(T));
    std::memcpy(values.data(), upload.bytes.data(), values.size() * sizeof(T));
    return values;
}

class SceneObjectBuild : public testing::Test {
protected:
    void SetUp() override { setRenderer(&fake); }
    void TearDown() override { setRenderer(nullptr); }

    FakeRenderer fake;
};

}  // namespace

TEST(SceneObject, ConstructedState) {
    SceneObject object;
    EXPECT_EQ(object.position, Vec3(0, 0, 0));
    EXPECT_EQ(object.rotation, Vec3(0, 0, 0));
    EXPECT_EQ(object.scale, Vec3(1, 1, 1));
    EXPECT_EQ(object.auxVector, Vec3(0, 0, 0));
    for (const auto& track : object.tracks) EXPECT_EQ(track, nullptr);
    EXPECT_EQ(object.quads.capacity(), 22000);
    EXPECT_EQ(object.operations.capacity(), 22000);
    EXPECT_EQ(object.vertexFaces.capacity(), 22000);
    for (int32_t capacity : {object.faces.capacity(), object.texCoords.capacity(), object.vertices.capacity(),
                             object.normals.capacity(), object.faceNormals.capacity()}) {
        EXPECT_EQ(capacity, 30000);
    }
}

TEST_F(SceneObjectBuild, RunsItsOperationsInOrderOnItselfThenUploadsFiveBuffers) {
    SceneObject object;
    object.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<TexCoord>{{0, 0}, {1, 0}, {0, 1}},
        std::vector<Triangle>{{0, 1, 2}}));
    object.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, std::vector<TexCoord>{{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}},
        std::vector<Triangle>{{0, 2, 1}}));
    auto* recorder = object.operations.append(std::make_unique<RecordingOperation>(100));

    object.build();

    EXPECT_EQ(dynamic_cast<RecordingOperation*>(recorder)->targetsSeen, std::vector<SceneObject*>{&object});
    ASSERT_EQ(fake.buffers.size(), 5u);
    std::vector<int32_t> kinds;
    for (const auto& upload : fake.buffers) kinds.push_back(upload.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(object.positionBuffer, 1);
    EXPECT_EQ(object.normalBuffer, 2);
    EXPECT_EQ(object.texCoordBuffer0, 3);
    EXPECT_EQ(object.texCoordBuffer1, 4);
    EXPECT_EQ(object.indexBuffer, 5);

    // 12 bytes per position and normal, 8 per texture coordinate, 12 per face.
    EXPECT_EQ(valuesOf<float>(fake.buffers[0]),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}));
    EXPECT_EQ(valuesOf<float>(fake.buffers[1]),
              (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1, 5, 5, 1, 6, 5, 1, 5, 6, 1}));
    const std::vector<float> uvs{0, 0, 1, 0, 0, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1};
    EXPECT_EQ(valuesOf<float>(fake.buffers[2]), uvs);
    EXPECT_EQ(valuesOf<float>(fake.buffers[3]), uvs) << "both units get the same coordinates";
    EXPECT_EQ(valuesOf<int32_t>(fake.buffers[4]), (std::vector<int32_t>{0, 1, 2, 3, 5, 4}));

    EXPECT_EQ(object.vertices.count(), 6) << "the geometry lists stay filled";
    EXPECT_EQ(object.faces.count(), 2);
}

TEST_F(SceneObjectBuild, AnObjectWithoutOperationsUploadsFiveEmptyBuffers) {
    SceneObject object;
    object.build();
    ASSERT_EQ(fake.buffers.size(), 5u);
    for (const auto& upload : fake.buffers) EXPECT_TRUE(upload.bytes.empty());
    EXPECT_EQ(fake.buffers[4].kind, 1);
}

TEST_F(SceneObjectBuild, TextureCoordinatesThatDoNotMatchTheVerticesStayInsideTheBuffers) {
    // Fewer coordinates than vertices (Box adds none): the rest are zero.
    SceneObject fewer;
    fewer.operations.append(std::make_unique<AppendGeometry>(std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}},
                                                             std::vector<TexCoord>{{0.25f, 0.75f}},
                                                             std::vector<Triangle>{}));
    fewer.build();
    EXPECT_EQ(valuesOf<float>(fake.buffers[2]), (std::vector<float>{0.25f, 0.75f, 0, 0}));

    // More coordinates than vertices: only one per vertex is packed.
    fake.buffers.clear();
    SceneObject more;
    more.operations.append(std::make_unique<AppendGeometry>(
        std::vector<Vec3>{{1, 1, 1}}, std::vector<TexCoord>{{0.5f, 0.5f}, {9, 9}, {9, 9}}, std::vector<Triangle>{}));
    more.build();
    EXPECT_EQ(valuesOf<float>(fake.buffers[2]), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(valuesOf<float>(fake.buffers[3]), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(SceneObjectBuild, WithoutARendererTheGeometryIsBuiltAndNothingUploaded) {
    setRenderer(nullptr);
    SceneObject object;
    object.operations.append(std::make_unique<AppendGeometry>(std::vector<Vec3>{{1, 1, 1}}, std::vector<TexCoord>{},
                                                              std::vector<Triangle>{}));
    object.build();
    EXPECT_EQ(object.vertices.count(), 1);
    EXPECT_EQ(object.positionBuffer, 0);
}

TEST_F(SceneObjectBuild, TheSceneBuildsEveryTextureBeforeAnyObject) {
    Scene scene;
    auto* object = scene.objects.append(std::make_unique<SceneObject>());
    object->operations.append(std::make_unique<RecordingOperation>(100));
    for (int i = 0; i < 2; ++i) {
        auto texture = std::make_unique<TextureDef>();
        texture->width = texture->height = 4;
        scene.textures.append(std::move(texture));
    }
    EXPECT_EQ(stdoutOf([&] { scene.build(); }), "textures...\nobjects...\n");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"createTexture", "createTexture", "createBuffer", "createBuffer",
                                                    "createBuffer", "createBuffer", "createBuffer"}));
    EXPECT_EQ(scene.textures[1]->textureHandle, 2u);
    EXPECT_EQ(object->indexBuffer, 5);
}
