#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/renderer_core.h"
#include "render/webgl/fixed_function_state.h"
#include "render/webgl/shader_program.h"

// The Renderer on WebGL 2, for the browser: the same operations with the
// same effect on the picture as GLRenderer, with the desktop's
// fixed-function state kept in FixedFunctionState and drawn by one shader
// program. Needs the current WebGL 2 context from construction on.
class WebGLRenderer final : public RendererCore {
public:
    // WebGL 2 always has buffer objects; client memory is kept for parity
    // with the desktop and streams through a buffer at each draw.
    explicit WebGLRenderer(bool forceClientMemory);

    int32_t maxTextureUnits() override;
    void setMatrixMode(MatrixMode mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    void popMatrix() override;
    void setPerspective(float fovY, float aspect, float zNear, float zFar) override;
    void setOrtho2D(float left, float right, float bottom, float top) override;
    void translate(float x, float y, float z) override;
    void rotate(float angleDegrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void clearDepthBuffer() override;
    void clearColourBuffer() override;
    void disableTexGen() override;
    void enableTexGen(TexGenMode mode) override;
    void setTextureEnvMode(TextureEnvMode mode) override;
    void enableCulling() override;
    void disableCulling() override;
    void enableDepthTest() override;
    void disableDepthTest() override;
    void disableDepthWrite() override;
    void enableDepthWrite() override;
    void enableLighting() override;
    void disableLighting() override;
    void enableBlending() override;
    void disableBlending() override;
    void setSmoothShading() override;
    void setFlatShading() override;
    void enableNormalize() override;
    void disableNormalize() override;
    void setTextureUnit(int32_t unit) override;
    uint32_t createTexture(int32_t width, int32_t height, const void* pixels, TextureWrap wrap,
                           int32_t unused) override;
    void bindTexture(uint32_t name) override;
    void disableTextureUnit(int32_t unit) override;
    void setBlendFunc(BlendFactor source, BlendFactor destination) override;
    void setVertexArray(intptr_t offset, int32_t components, DataType type, int32_t stride) override;
    void setNormalArray(intptr_t offset, int32_t components, DataType type, int32_t stride) override;
    void setTexCoordArray(intptr_t offset, int32_t components, DataType type, int32_t stride) override;
    void drawTriangles(int32_t vertexCount) override;
    void drawIndexedTriangles() override;

private:
    int32_t createBufferObject(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) override;
    void bindBufferObject(BufferKind /*kind*/, int32_t /*handle*/) override {}
    void applyViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void applyClearColour(float red, float green, float blue, float alpha) override;
    void modelview(float m[16]) override;
    void drawQuads(int32_t count) override;
    // Points array `attribute` at the bound vertex buffer (or memory) and
    // switches it on; a source WebGL cannot read switches it off.
    void setArray(webgl::Attribute attribute, intptr_t offset, int32_t components, DataType type, int32_t stride);
    // Hands the state to the program and the vertex arrays to WebGL for a
    // draw that reads vertices 0 to vertexCount - 1.
    void prepareDraw(int32_t vertexCount);
    // The index range a draw of `count` indices at `indices` reads.
    int32_t vertexCountOf(const uint32_t* indices, int32_t count) const;
    // The index array when it is in memory, or null for a buffer object.
    const uint8_t* indexMemory() const;
    const uint32_t* indexData() const;

    webgl::ShaderProgram program;
    std::unordered_set<GLuint> clampedTextures;  // made with the clamp flag: GL_CLAMP wanted
    // The bytes of each index buffer object: WebGL cannot read a buffer back,
    // and streamed vertex arrays need the highest index a draw reads.
    std::unordered_map<GLuint, std::vector<uint8_t>> indexShadows;
    GLuint streamBuffers[webgl::kAttributeCount] = {};
    GLuint streamIndexBuffer = 0;
    GLuint billboardIndexBuffer = 0;
};
