/*
 * Tests how scene objects and textures reach a renderer, using FakeRenderer to record each buffer
 * and texture upload with its bytes and the order of calls. Objects go up as position, normal, two
 * texture coordinate and index buffers, filling the object's buffer handles; textures are built
 * into a canvas, then uploaded with their pixels as RGBA bytes; buildScene uploads every texture
 * before any object.
 */
#include "scene/scene_uploads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/fake_renderer.h"

namespace {

template <class T>
std::vector<T> valuesOf(const FakeRenderer::Upload& upload) {
    // Reinterprets the recorded bytes as T; integer division drops any trailing partial element.
    std::vector<T> values(upload.bytes.size() / sizeof(T));
    std::memcpy(values.data(), upload.bytes.data(), values.size() * sizeof(T));
    return values;
}

// One triangle with a normal and texture coordinates per corner.
void addTriangle(SceneObject& object) {
    for (int i = 0; i < 3; ++i) {
        // Vertex i sits at (i, 2, 3), so the order of positions shows in the uploaded floats.
        object.vertices.append(std::make_unique<Vec3>(Vec3(float(i), 2, 3)));
        object.normals.append(std::make_unique<Vec3>(Vec3(0, 0, 1)));
        object.texCoords.append(std::make_unique<TexCoord>(TexCoord{float(i), 0.5f}));
    }
    // The indices run opposite to the vertices, so an index buffer written in vertex order would
    // not match.
    object.faces.append(std::make_unique<Triangle>(Triangle{2, 1, 0}));
}

// Only the size is set; the pixels come from build().
std::unique_ptr<TextureDef> blankTexture(uint32_t width, uint32_t height) {
    auto texture = std::make_unique<TextureDef>();
    texture->width = width;
    texture->height = height;
    return texture;
}

}  // namespace

TEST(SceneUploads, AnObjectGoesUpAsFiveStaticBuffersInOrder) {
    FakeRenderer fake;
    SceneObject object;
    addTriangle(object);

    uploadObject(object, fake);

    ASSERT_EQ(fake.buffers.size(), 5u);
    std::vector<BufferKind> kinds;
    for (const auto& upload : fake.buffers) kinds.push_back(upload.kind);
    EXPECT_EQ(kinds, (std::vector<BufferKind>{BufferKind::Vertex, BufferKind::Vertex, BufferKind::Vertex,
                                              BufferKind::Vertex, BufferKind::Index}));
    // The fake numbers buffers from 1 in creation order, so the five handles show the upload
    // order: positions, normals, two texture coordinate sets, indices.
    EXPECT_EQ(object.positionBuffer, 1);
    EXPECT_EQ(object.normalBuffer, 2);
    EXPECT_EQ(object.texCoordBuffer0, 3);
    EXPECT_EQ(object.texCoordBuffer1, 4);
    EXPECT_EQ(object.indexBuffer, 5);

    // Positions are flattened to x, y, z per vertex in vertex order.
    EXPECT_EQ(valuesOf<float>(fake.buffers[0]), (std::vector<float>{0, 2, 3, 1, 2, 3, 2, 2, 3}));
    EXPECT_EQ(valuesOf<float>(fake.buffers[1]), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    const std::vector<float> uvs{0, 0.5f, 1, 0.5f, 2, 0.5f};
    EXPECT_EQ(valuesOf<float>(fake.buffers[2]), uvs);
    EXPECT_EQ(valuesOf<float>(fake.buffers[3]), uvs) << "both units get the same coordinates";
    EXPECT_EQ(valuesOf<int32_t>(fake.buffers[4]), (std::vector<int32_t>{2, 1, 0}));
}

TEST(SceneUploads, AnEmptyObjectStillGoesUpAsFiveEmptyBuffers) {
    FakeRenderer fake;
    SceneObject object;
    // Even with no geometry all five buffers are created, the last still an index buffer.
    uploadObject(object, fake);
    ASSERT_EQ(fake.buffers.size(), 5u);
    for (const auto& upload : fake.buffers) EXPECT_TRUE(upload.bytes.empty());
    EXPECT_EQ(fake.buffers[4].kind, BufferKind::Index);
}

TEST(SceneUploads, ATextureGoesUpRepeatingWithItsBytesInRGBAOrder) {
    FakeRenderer fake;
    const std::unique_ptr<TextureDef> texture = blankTexture(2, 1);
    texture->build();
    // The canvas holds 0x00EFDFCF in pixel 0; the uploaded bytes CF, DF, EF, 00 show that the
    // lowest byte goes first.
    texture->canvas->pixels[0] = 0x00EFDFCF;

    uploadTexture(*texture, fake);

    EXPECT_EQ(texture->textureHandle, 1u);
    ASSERT_EQ(fake.textures.size(), 1u);
    EXPECT_EQ(fake.textures[0].width, 2);
    EXPECT_EQ(fake.textures[0].height, 1);
    EXPECT_EQ(fake.textures[0].wrap, TextureWrap::Repeat);
    EXPECT_EQ(fake.textures[0].pixels, (std::vector<uint8_t>{0xCF, 0xDF, 0xEF, 0x00, 0, 0, 0, 0}));
}

TEST(SceneUploads, TheSceneBuildsAndUploadsEveryTextureBeforeAnyObject) {
    FakeRenderer fake;
    Scene scene;
    SceneObject* object = scene.objects.append(std::make_unique<SceneObject>());
    // Two textures and one empty object give two texture uploads followed by five buffer uploads.
    for (int i = 0; i < 2; ++i) scene.textures.append(blankTexture(4, 4));

    EXPECT_EQ(stdoutOf([&] { buildScene(scene, fake); }), "textures...\nobjects...\n");

    EXPECT_EQ(fake.calls, (std::vector<std::string>{"createTexture", "createTexture", "createBuffer", "createBuffer",
                                                    "createBuffer", "createBuffer", "createBuffer"}));
    EXPECT_EQ(scene.textures[1]->textureHandle, 2u);
    // Texture and buffer handles are numbered apart: the second texture gets 2, while the object's
    // fifth buffer is still 5.
    EXPECT_EQ(object->indexBuffer, 5);
    ASSERT_NE(scene.textures[0]->canvas, nullptr) << "built before the upload";
}
