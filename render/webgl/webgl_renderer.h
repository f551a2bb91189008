#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/buffer_table.h"
#include "render/renderer.h"
#include "render/webgl/fixed_function_state.h"
#include "render/webgl/shader_program.h"

// The Renderer on WebGL 2, for the browser: the same operations with the
// same effect on the picture as GLRenderer, with the desktop's
// fixed-function state kept in FixedFunctionState and drawn by one shader
// program. Needs the current WebGL 2 context from construction on.
class WebGLRenderer : public Renderer {
public:
    enum BufferMode : int32_t { kBufferObjects = 0, kClientMemory = 2 };

    static constexpr int32_t kBillboardAreaBytes = 1048576;
    static constexpr int32_t kBillboardVertexBytes = 48;  // four corners of 3 floats
    static constexpr int32_t kMaxBillboards = kBillboardAreaBytes / kBillboardVertexBytes;
    static constexpr int32_t kClientBatchTriangles = 8192;

    // WebGL 2 always has buffer objects; client memory is kept for parity
    // with the desktop and streams through a buffer at each draw.
    explicit WebGLRenderer(bool forceClientMemory);

    BufferMode mode() const { return bufferMode; }

    int32_t createBuffer(int32_t kind, const void* data, int32_t sizeBytes, int32_t usage) override;
    void bindBuffer(int32_t kind, int32_t handle) override;
    int32_t maxTextureUnits() override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t getViewportWidth() override;
    int32_t getViewportHeight() override;
    void setClearColour(uint32_t colour) override;
    void setMatrixMode(int32_t mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    void popMatrix() override;
    void setPerspective(float fovY, float aspect, float zNear, float zFar) override;
    void setOrtho2D(float left, float right, float bottom, float top) override;
    void reserved() override;
    void translate(float x, float y, float z) override;
    void rotate(float angleDegrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void clearDepthBuffer() override;
    void clearColourBuffer() override;
    void disableTexGen() override;
    void enableTexGen(int32_t mode) override;
    void setTextureEnvMode(int32_t mode) override;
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
    uint32_t createTexture(int32_t width, int32_t height, const void* pixels, int32_t clamp, int32_t unused) override;
    void bindTexture(uint32_t name) override;
    void disableTextureUnit(int32_t unit) override;
    void setBillboardSize(float halfSize) override;
    void setBlendFunc(int32_t source, int32_t destination) override;
    void setVertexArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) override;
    void setNormalArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) override;
    void setTexCoordArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) override;
    void setBillboardSource(const float* points, int32_t kind, int32_t skip, int32_t extra) override;
    void setIndexArray(intptr_t offset, int32_t count, int32_t type) override;
    void drawTriangles(int32_t vertexCount) override;
    void drawIndexedTriangles() override;
    void drawBillboards(int32_t count) override;

private:
    // Points array `attribute` at the bound kind-0 buffer (or memory) and
    // switches it on; a source WebGL cannot read switches it off.
    void setArray(webgl::Attribute attribute, intptr_t offset, int32_t components, int32_t type, int32_t stride);
    // Hands the state to the program and the vertex arrays to WebGL for a
    // draw that reads vertices 0 to vertexCount - 1.
    void prepareDraw(int32_t vertexCount);
    // The index range a draw of `count` indices at `indices` reads.
    int32_t vertexCountOf(const uint32_t* indices, int32_t count) const;
    const uint32_t* indexData(intptr_t byteOffset) const;

    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t textureEnvMode = 0;
    // The index array: a buffer object and a byte offset into it, or memory.
    GLuint indexBuffer = 0;
    const uint8_t* indexMemory = nullptr;
    intptr_t indexOffset = 0;
    bool indexTypeDrawable = true;
    int32_t indexCount = 0;
    const float* billboardPoints = nullptr;
    int32_t billboardKind = 0;
    int32_t billboardSkip = 0;
    int32_t billboardExtra = 0;
    std::vector<float> billboardVertices;
    std::vector<float> billboardTexCoords;
    float billboardHalfSize = 0.0f;
    BufferTable arrayBuffers;
    BufferTable indexBuffers;
    BufferMode bufferMode = kBufferObjects;
    int32_t boundArrayBuffer = 0;
    int32_t boundIndexBuffer = 0;
    int32_t nextArrayHandle = 0;
    int32_t nextIndexHandle = 0;

    webgl::ShaderProgram program;
    std::unordered_set<GLuint> clampedTextures;  // made with the clamp flag: GL_CLAMP wanted
    // The bytes of each index buffer object: WebGL cannot read a buffer back,
    // and streamed vertex arrays need the highest index a draw reads.
    std::unordered_map<GLuint, std::vector<uint8_t>> indexShadows;
    GLuint streamBuffers[webgl::kAttributeCount] = {};
    GLuint streamIndexBuffer = 0;
    GLuint billboardIndexBuffer = 0;
};
