/*
 * Draws through GLRenderer in a live GL test context and checks its two ways of holding buffers:
 * GL buffer objects, and client memory, where the renderer keeps its own copies in a table of
 * records. Most tests are parameterised over both modes. A recording glDrawElements, installed
 * with setDrawElements, notes each call's count and index pointer and then passes the call on to
 * GL, so tests can see how index lists are split. Other tests compare the pixels of both modes,
 * check handle numbering and the upload log, draw through handles that have no record, and draw
 * camera-facing billboards.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "render/gl/gl_renderer.h"

namespace {

// Every glDrawElements of the renderer, as it was asked for, then passed on.
struct DrawCall {
    // Number of indices in one call.
    GLsizei count;
    // The index pointer argument as an integer: an offset into the bound buffer object, or an
    // address in client memory.
    uintptr_t indices;
};
std::vector<DrawCall> drawCalls;

// Installed as the renderer's draw function: it logs the call, then issues the real glDrawElements
// so that pixels still appear for litPixels.
void APIENTRY recordDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    drawCalls.push_back({count, reinterpret_cast<uintptr_t>(indices)});
    glDrawElements(mode, count, type, indices);
}

// GetParam() true forces client memory; false leaves the renderer to use buffer objects.
class GLRendererBuffersTest : public GLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        drawCalls.clear();
    }
    bool forceClientMemory() const { return GetParam(); }
};

template <typename T>
int32_t upload(GLRenderer& renderer, BufferKind kind, const std::vector<T>& data) {
    // The byte size is the element count × sizeof(T), so 30,000 uint32_t indices upload 120,000
    // bytes.
    return renderer.createBuffer(kind, data.data(), int32_t(data.size() * sizeof(T)), BufferUsage::StaticDraw);
}

using GLRendererDrawTest = GLTest;

// Runs each TEST_P twice, first with false and then with true, and names the runs after the mode.
INSTANTIATE_TEST_SUITE_P(BothModes, GLRendererBuffersTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ClientMemory" : "BufferObjects"; });

// A textured, lit mesh read through non-zero offsets: a quad facing the light
// and a triangle lit from the side only. The caller's arrays are wiped after
// the upload, so drawing must use the renderer's copies.
std::vector<uint8_t> drawLitMesh(GLRenderer& renderer) {
    // The four leading −1 floats are 16 bytes skipped by setVertexArray(16, ...). The quad uses
    // vertices 0–3 and the triangle vertices 4–6.
    std::vector<float> positions = {
        -1, -1, -1, -1,  // 16 bytes ahead of the first vertex
        100, 100, 0, 300, 100, 0, 300, 300, 0, 100, 300, 0,
        400, 100, 0, 600, 100, 0, 500, 300, 0,
    };
    // Normals of +z for the quad's four vertices and +x for the triangle's three, so the triangle
    // faces away from light 0's direction.
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    std::vector<float> texCoords = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0.5f, 1};
    // The two 99s fill the 8 bytes that setIndexArray(8, 9, ...) skips. The nine indices that
    // follow draw triangles 0,1,2 and 0,2,3 of the quad and 4,5,6 of the triangle.
    std::vector<uint32_t> indices = {99, 99, 0, 1, 2, 0, 2, 3, 4, 5, 6};
    // 8 x 8 texels: red, green, blue and white quadrants.
    std::vector<uint32_t> texels(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // y / 4 and x / 4 pick the quadrant: texel rows 0–3 are red then green, and rows 4–7
            // are blue then white.
            const uint32_t quadrant[2][2] = {{0xFF0000FFu, 0xFF00FF00u}, {0xFFFF0000u, 0xFFFFFFFFu}};
            texels[size_t(y * 8 + x)] = quadrant[y / 4][x / 4];
        }
    }

    const int32_t positionBuffer = upload(renderer, BufferKind::Vertex, positions);
    const int32_t normalBuffer = upload(renderer, BufferKind::Vertex, normals);
    const int32_t texCoordBuffer = upload(renderer, BufferKind::Vertex, texCoords);
    const int32_t indexBuffer = upload(renderer, BufferKind::Index, indices);
    // If a mode kept pointing at the caller's arrays instead of its own copies, it would draw from
    // these zeros and the pixel checks would fail.
    for (auto* wiped : {&positions, &normals, &texCoords}) {
        std::fill(wiped->begin(), wiped->end(), 0.0f);
    }
    std::fill(indices.begin(), indices.end(), 0u);
    const uint32_t texture = renderer.createTexture(8, 8, texels.data(), TextureWrap::Repeat, 6);

    renderer.bindBuffer(BufferKind::Vertex, positionBuffer);
    renderer.setVertexArray(16, 3, DataType::Float, 0);
    renderer.bindBuffer(BufferKind::Vertex, normalBuffer);
    renderer.setNormalArray(0, 3, DataType::Float, 0);
    renderer.bindBuffer(BufferKind::Vertex, texCoordBuffer);
    renderer.setTextureUnit(0);
    renderer.setTexCoordArray(0, 2, DataType::Float, 0);
    renderer.bindBuffer(BufferKind::Index, indexBuffer);
    renderer.setIndexArray(8, 9, DataType::UnsignedInt);
    renderer.bindTexture(texture);
    renderer.enableLighting();
    glEnable(GL_LIGHT0);
    renderer.drawIndexedTriangles();
    // Unbinding both kinds leaves handle 0 bound for whatever draws next.
    renderer.bindBuffer(BufferKind::Vertex, 0);
    renderer.bindBuffer(BufferKind::Index, 0);
    // Reads the whole framebuffer back as RGBA bytes, 4 per pixel.
    return GLTest::readPixels(0, 0, GLTest::kWidth, GLTest::kHeight);
}

TEST_F(GLRendererDrawTest, TheSameMeshDrawsTheSamePixelsInBothModes) {
    GLRenderer bufferObjects(false);
    // Constructed with false, the renderer must end up in buffer-object mode, so the comparison
    // really is between the two modes.
    ASSERT_EQ(bufferObjects.mode(), GLRenderer::kBufferObjects);
    const std::vector<uint8_t> expected = drawLitMesh(bufferObjects);

    // Cleared between the draws, so the second image does not sit on top of the first.
    glClear(GL_COLOR_BUFFER_BIT);
    GLRenderer clientMemory(true);
    const std::vector<uint8_t> actual = drawLitMesh(clientMemory);
    EXPECT_TRUE(actual == expected);

    // The mesh itself, not just two equal blanks: light 0 shines along -z,
    // so the quad shows its texels at 0.84 (ambient 0.04 + diffuse 0.8) and the
    // side-lit triangle only the ambient part.
    const auto pixel = [&](int x, int y) {
        // Offset of pixel (x, y) in the readback is (y × kWidth + x) × 4; only the three colour
        // bytes are kept.
        const size_t i = (size_t(y) * GLTest::kWidth + size_t(x)) * 4;
        return std::vector<int>{actual[i], actual[i + 1], actual[i + 2]};
    };
    const auto closeTo = [](std::vector<int> got, std::vector<int> want) {
        for (size_t c = 0; c < 3; ++c) {
            // A difference of up to 3 per channel is allowed for rounding.
            if (std::abs(got[c] - want[c]) > 3) return false;
        }
        return true;
    };
    // 0.84 × 255 ≈ 214 on each quadrant's coloured channels, and 0 on the others.
    EXPECT_TRUE(closeTo(pixel(150, 150), {214, 0, 0}));
    EXPECT_TRUE(closeTo(pixel(250, 150), {0, 214, 0}));
    EXPECT_TRUE(closeTo(pixel(150, 250), {0, 0, 214}));
    EXPECT_TRUE(closeTo(pixel(250, 250), {214, 214, 214}));
    const std::vector<int> sideLit = pixel(500, 150);
    // Ambient alone gives about 0.04 × 255 ≈ 10 on a channel, far below the summed bound of 60.
    EXPECT_LT(sideLit[0] + sideLit[1] + sideLit[2], 3 * 20);
    // x = 350 lies between the quad (x 100–300) and the triangle (x 400–600), so nothing is drawn
    // there.
    EXPECT_TRUE(closeTo(pixel(350, 150), {0, 0, 0}));
}

TEST_P(GLRendererBuffersTest, HandlesAndTheUploadLog) {
    GLRenderer renderer(forceClientMemory());
    const std::vector<uint8_t> bytes(64, 7);
    ::testing::internal::CaptureStdout();
    const int32_t array1 = upload(renderer, BufferKind::Vertex, bytes);
    const int32_t array2 = upload(renderer, BufferKind::Vertex, bytes);
    const int32_t index1 = upload(renderer, BufferKind::Index, bytes);
    const std::string log = ::testing::internal::GetCapturedStdout();

    // Uploading leaves no buffer object bound, of either kind.
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
    if (forceClientMemory()) {
        // Numbered per kind from 1; other kinds get no buffer.
        EXPECT_EQ(array1, 1);
        EXPECT_EQ(array2, 2);
        EXPECT_EQ(index1, 1);
        EXPECT_EQ(renderer.createBuffer(BufferKind(2), bytes.data(), 64, BufferUsage::StaticDraw), 0);
        EXPECT_EQ(log, "");
    } else {
        EXPECT_NE(array1, array2);
        EXPECT_NE(array2, index1);
        // In buffer-object mode each upload prints one line with the handle it returns; in client
        // memory mode nothing is printed.
        EXPECT_EQ(log, "iniBuffer, returning handle " + std::to_string(array1) + "\n" +
                           "iniBuffer, returning handle " + std::to_string(array2) + "\n" +
                           "iniBuffer, returning handle " + std::to_string(index1) + "\n");
    }
}

// 10,000 triangles, each covering one pixel of a 100 x 100 block.
TEST_P(GLRendererBuffersTest, ThirtyThousandIndicesDrawEveryTriangle) {
    constexpr int kSide = 100;
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Each triangle's legs of length 1.4 start at its pixel's lower-left corner. The
            // triangle covers that pixel's centre (0.5 + 0.5 = 1 ≤ 1.4) but not a neighbour's,
            // whose centre lies 1.5 away along an axis, so each lights exactly one pixel.
            const float corners[] = {float(x), float(y), 0, x + 1.4f, float(y), 0, float(x), y + 1.4f, 0};
            positions.insert(positions.end(), std::begin(corners), std::end(corners));
        }
    }
    // Reversed, so a batch that restarted at the wrong place would miss the first triangles.
    for (uint32_t i = 3 * kSide * kSide; i-- > 0;) {
        indices.push_back(i);
    }
    ASSERT_EQ(indices.size(), 30000u);

    GLRenderer renderer(forceClientMemory());
    renderer.setDrawElements(recordDrawElements);
    const int32_t positionBuffer = upload(renderer, BufferKind::Vertex, positions);
    const int32_t indexBuffer = upload(renderer, BufferKind::Index, indices);
    renderer.bindBuffer(BufferKind::Vertex, positionBuffer);
    renderer.setVertexArray(0, 3, DataType::Float, 0);
    renderer.bindBuffer(BufferKind::Index, indexBuffer);
    renderer.setIndexArray(0, 30000, DataType::UnsignedInt);
    renderer.drawIndexedTriangles();
    renderer.bindBuffer(BufferKind::Vertex, 0);
    renderer.bindBuffer(BufferKind::Index, 0);

    // Every one of the 10,000 pixels is lit, and the 2-pixel margin shows that no other pixel is.
    EXPECT_EQ(litPixels(0, 0, kSide + 2, kSide + 2), kSide * kSide);
    if (forceClientMemory()) {
        ASSERT_EQ(drawCalls.size(), 2u);
        // Client memory splits the list into 24,576 indices and then the remaining 5,424; the
        // second pointer is 24,576 × 4 = 98,304 bytes on.
        EXPECT_EQ(drawCalls[0].count, 24576);
        EXPECT_EQ(drawCalls[1].count, 5424);
        EXPECT_EQ(drawCalls[1].indices - drawCalls[0].indices, 98304u);
    } else {
        ASSERT_EQ(drawCalls.size(), 1u);
        // Buffer objects send all 30,000 indices in one call, at offset 0 into the bound index
        // buffer.
        EXPECT_EQ(drawCalls[0].count, 30000);
        EXPECT_EQ(drawCalls[0].indices, 0u);
    }
}

TEST_P(GLRendererBuffersTest, ShortIndexCountsGoOutAsOneCall) {
    GLRenderer renderer(forceClientMemory());
    renderer.setDrawElements(recordDrawElements);
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    renderer.bindBuffer(BufferKind::Index, upload(renderer, BufferKind::Index, indices));
    // 0 is what an empty object draws; 1 and 2 are never passed but must end.
    for (int32_t count : {0, 1, 2, 6}) {
        drawCalls.clear();
        renderer.setIndexArray(0, count, DataType::UnsignedInt);
        renderer.drawIndexedTriangles();
        // Each count, including 0, gives exactly one draw call carrying that count.
        ASSERT_EQ(drawCalls.size(), 1u) << "count " << count;
        EXPECT_EQ(drawCalls[0].count, count);
    }
    renderer.bindBuffer(BufferKind::Index, 0);
}

TEST_P(GLRendererBuffersTest, WithHandleZeroBoundAnOffsetIsAnAddress) {
    const std::vector<float> positions = {10, 10, 0, 30, 10, 0, 10, 30, 0};
    const std::vector<uint32_t> indices = {0, 1, 2};
    GLRenderer renderer(forceClientMemory());
    // With handle 0 bound, an offset argument is taken as a client address, and glGetPointerv
    // shows that GL receives it unchanged.
    renderer.bindBuffer(BufferKind::Vertex, 0);
    renderer.bindBuffer(BufferKind::Index, 0);
    renderer.setVertexArray(reinterpret_cast<intptr_t>(positions.data()), 3, DataType::Float, 0);
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, positions.data());
    renderer.setIndexArray(reinterpret_cast<intptr_t>(indices.data()), 3, DataType::UnsignedInt);
    renderer.drawIndexedTriangles();
    // Over 100 lit pixels in the 40 × 40 corner shows that the triangle (10,10), (30,10), (10,30),
    // of area 200, was drawn.
    EXPECT_GT(litPixels(0, 0, 40, 40), 100);
}

TEST_F(GLRendererDrawTest, AHandleWithoutARecordDrawsNothing) {
    GLRenderer renderer(true);
    const std::vector<float> positions = {10, 10, 0, 30, 10, 0, 10, 30, 0};
    const std::vector<uint32_t> indices = {0, 1, 2};
    drawCalls.clear();
    renderer.setDrawElements(recordDrawElements);
    renderer.bindBuffer(BufferKind::Vertex, upload(renderer, BufferKind::Vertex, positions));
    renderer.setVertexArray(0, 3, DataType::Float, 0);
    renderer.bindBuffer(BufferKind::Index, upload(renderer, BufferKind::Index, indices));
    renderer.setIndexArray(0, 3, DataType::UnsignedInt);

    renderer.bindBuffer(BufferKind::Vertex, 7);  // never given out
    renderer.setVertexArray(0, 3, DataType::Float, 0);
    // No record lies behind handle 7, so setVertexArray leaves the vertex array disabled.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    renderer.bindBuffer(BufferKind::Index, 7);
    renderer.setIndexArray(0, 3, DataType::UnsignedInt);
    renderer.drawIndexedTriangles();
    ASSERT_EQ(drawCalls.size(), 1u);
    // The draw still makes one call, but with a count of 0, so nothing is lit.
    EXPECT_EQ(drawCalls[0].count, 0);
    EXPECT_EQ(litPixels(0, 0, 40, 40), 0);
}

TEST_F(GLRendererDrawTest, ClientMemoryHandlesPastAFullTableHaveNoRecord) {
    GLRenderer renderer(true);
    const std::vector<float> positions = {10, 10, 0, 30, 10, 0, 10, 30, 0};
    int32_t handle = 0;
    for (int i = 0; i < 400; ++i) {
        handle = upload(renderer, BufferKind::Vertex, positions);
    }
    EXPECT_EQ(handle, 400);  // the 400th buffer: the null record holds position 0
    // Handle 399 is at position 399, the last of the 400 slots, so it has a record; handle 400
    // would need a position past the table, and the array stays disabled.
    renderer.bindBuffer(BufferKind::Vertex, 399);
    renderer.setVertexArray(0, 3, DataType::Float, 0);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    renderer.bindBuffer(BufferKind::Vertex, 400);
    renderer.setVertexArray(0, 3, DataType::Float, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

// Billboard size 20 shows up below as a 40 × 40-pixel square around the centre, so the size acts
// as half a side.
class BillboardTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        renderer.setBillboardSize(20.0f);
    }
    GLRenderer renderer{false};
    const std::vector<float> centre = {400, 300, 0};
};

TEST_F(BillboardTest, KindThreeDrawsACameraFacingSquare) {
    renderer.setBillboardSource(centre.data(), BillboardKind::PointTriples, 0, 0);
    renderer.drawBillboards(1);
    // Exactly 1,600 lit pixels in both boxes, so the square lies entirely within x 380–419 and y
    // 280–319.
    EXPECT_EQ(litPixels(370, 270, 60, 60), 40 * 40);
    EXPECT_EQ(litPixels(380, 280, 40, 40), 40 * 40);
    // Its texture coordinates run from (0, 0) to (1, 1) over the corners.
    float* texCoords = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, reinterpret_cast<GLvoid**>(&texCoords));
    EXPECT_EQ(std::vector<float>(texCoords, texCoords + 8), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
}

TEST_F(BillboardTest, TheSquareTurnsWithTheCamera) {
    // Rotated a quarter turn about the view axis the axes swap, yet the
    // square still faces the camera and covers the same pixels.
    renderer.translate(400, 300, 0);
    renderer.rotate(90, 0, 0, 1);
    const std::vector<float> origin = {0, 0, 0};
    renderer.setBillboardSource(origin.data(), BillboardKind::PointTriples, 0, 0);
    renderer.drawBillboards(1);
    EXPECT_EQ(litPixels(370, 270, 60, 60), 40 * 40);
}

TEST_F(BillboardTest, SkipFlagOrAnotherKindDrawsNothing) {
    struct Case {
        int32_t kind, skip;
    };
    // Kind 3 with a non-zero skip flag, and kinds 2 and 0, all draw nothing.
    for (const Case c : {Case{3, 1}, Case{2, 0}, Case{0, 0}}) {
        renderer.setBillboardSource(centre.data(), BillboardKind(c.kind), c.skip, 0);
        renderer.drawBillboards(1);
        EXPECT_EQ(litPixels(0, 0, kWidth, kHeight), 0) << "kind " << c.kind << " skip " << c.skip;
    }
}

TEST_F(BillboardTest, CountZeroStillUnbindsAndDrawsNothing) {
    const std::vector<float> someArray(12, 0.0f);
    // A vertex buffer handle is bound first: drawBillboards must unbind it even with a count of 0,
    // and must leave the vertex array enabled.
    renderer.bindBuffer(BufferKind::Vertex, 5);
    renderer.setBillboardSource(centre.data(), BillboardKind::PointTriples, 0, 0);
    renderer.drawBillboards(0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(litPixels(0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BillboardTest, CountsBeyondTheScratchAreaStopAtItsEnd) {
    // 21,845 points at the centre and one more elsewhere: the one past the
    // scratch area's 1 MiB is not drawn.
    std::vector<float> points;
    for (int i = 0; i < GLRenderer::kMaxBillboards; ++i) {
        points.insert(points.end(), centre.begin(), centre.end());
    }
    // The extra point at (100, 100) lights pixels around (100, 100) only if it is drawn.
    points.insert(points.end(), {100, 100, 0});
    renderer.setBillboardSource(points.data(), BillboardKind::PointTriples, 0, 0);
    renderer.drawBillboards(GLRenderer::kMaxBillboards + 1);
    // The point copies at the centre still draw the full square.
    EXPECT_EQ(litPixels(380, 280, 40, 40), 40 * 40);
    EXPECT_EQ(litPixels(70, 70, 60, 60), 0);
}

}  // namespace
