#pragma once

#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "render/buffer_table.h"
#include "render/gl/renderer_entry_points.h"
#include "render/renderer.h"

// The Renderer on OpenGL 1.1 with GLU, GL_ARB_multitexture and, when the
// driver lists it, GL_ARB_vertex_buffer_object. Needs a current context from
// construction on, and runs on that context's thread only.
class GLRenderer : public Renderer {
public:
    enum BufferMode : int32_t { kBufferObjects = 0, kClientMemory = 2 };

    // The seam through which indexed triangles reach OpenGL: glDrawElements
    // unless a test wraps it to watch the batches.
    using DrawElementsFunction = void(APIENTRY*)(GLenum mode, GLsizei count, GLenum type, const void* indices);

    static constexpr int32_t kBillboardAreaBytes = 1048576;
    static constexpr int32_t kBillboardVertexBytes = 48;  // four corners of 3 floats
    static constexpr int32_t kMaxBillboards = kBillboardAreaBytes / kBillboardVertexBytes;
    static constexpr int32_t kClientBatchTriangles = 8192;

    explicit GLRenderer(bool forceClientMemory);

    BufferMode mode() const { return bufferMode; }

    // For a scene built again in the same context (a preview's reload): the
    // context's state as it is now, new, kept on its attribute stacks before
    // the first renderer is made; and back to it, kept again, before the
    // next one is. A scene then draws as in a process of its own.
    static void keepStartState();
    static void returnToStartState();
    // Gives back what createTexture and createBuffer made; handles of client
    // memory go with the renderer.
    void deleteTexture(uint32_t name);
    void deleteBuffer(int32_t handle);
    void setDrawElements(DrawElementsFunction function) { drawElements = function; }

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
    // The address OpenGL is given for `offset` into the bound buffer of a
    // kind; false when the bound handle has no client-memory record.
    bool resolveOffset(const BufferTable& table, int32_t boundHandle, intptr_t offset, const void*& address) const;

    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t textureEnvMode = 0;
    const void* indexOffset = nullptr;
    GLenum indexType = GL_UNSIGNED_INT;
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

    RendererEntryPoints entryPoints;
    DrawElementsFunction drawElements = glDrawElements;
};
