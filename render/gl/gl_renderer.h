#pragma once

#include <cstdint>

#include <GL/gl.h>

#include "render/gl/gl_extensions.h"
#include "render/renderer_core.h"

// The Renderer on OpenGL 1.1 with GLU, GL_ARB_multitexture and, when the
// driver lists it, GL_ARB_vertex_buffer_object. Needs a current context from
// construction on, and runs on that context's thread only.
class GLRenderer final : public RendererCore {
public:
    // The seam through which indexed triangles reach OpenGL: glDrawElements
    // unless a test wraps it to watch the batches.
    using DrawElementsFunction = void(APIENTRY*)(GLenum mode, GLsizei count, GLenum type, const void* indices);

    explicit GLRenderer(bool forceClientMemory);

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
    void bindBufferObject(BufferKind kind, int32_t handle) override;
    void applyViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void applyClearColour(float red, float green, float blue, float alpha) override;
    void modelview(float m[16]) override;
    void drawQuads(int32_t count) override;
    // Points the client array `array` at the bound vertex buffer (or memory);
    // a handle without data switches the array off, so draws read nothing
    // from it.
    bool enableArray(GLenum array, intptr_t offset, const void*& address);

    GLEntryPoints entryPoints;
    DrawElementsFunction drawElements = glDrawElements;
};
