#pragma once

#include <cstdint>

// Every piece of per-object drawing state, every upload and every draw call of
// the scene goes through this interface. Small integer arguments select
// enumerants from tables inside the implementation, so callers never name GL
// constants. The operations are declared in their slot order.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual int32_t createBuffer(int32_t kind, const void* data, int32_t sizeBytes, int32_t usage) = 0;  // 0
    virtual void bindBuffer(int32_t kind, int32_t handle) = 0;                                          // 1
    virtual int32_t maxTextureUnits() = 0;                                                              // 2
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;                  // 3
    virtual int32_t getViewportWidth() = 0;                                                             // 4
    virtual int32_t getViewportHeight() = 0;                                                            // 5
    virtual void setClearColour(uint32_t colour) = 0;                                                   // 6
    virtual void setMatrixMode(int32_t mode) = 0;                                                       // 7
    virtual void loadIdentity() = 0;                                                                    // 8
    virtual void pushMatrix() = 0;                                                                      // 9
    virtual void popMatrix() = 0;                                                                       // 10
    virtual void setPerspective(float fovY, float aspect, float zNear, float zFar) = 0;                 // 11
    virtual void setOrtho2D(float left, float right, float bottom, float top) = 0;                      // 12
    virtual void reserved() = 0;                                                                        // 13
    virtual void translate(float x, float y, float z) = 0;                                              // 14
    virtual void rotate(float angleDegrees, float x, float y, float z) = 0;                             // 15
    virtual void scale(float x, float y, float z) = 0;                                                  // 16
    virtual void clearDepthBuffer() = 0;                                                                // 17
    virtual void clearColourBuffer() = 0;                                                               // 18
    virtual void disableTexGen() = 0;                                                                   // 19
    virtual void enableTexGen(int32_t mode) = 0;                                                        // 20
    virtual void setTextureEnvMode(int32_t mode) = 0;                                                   // 21
    virtual void enableCulling() = 0;                                                                   // 22
    virtual void disableCulling() = 0;                                                                  // 23
    virtual void enableDepthTest() = 0;                                                                 // 24
    virtual void disableDepthTest() = 0;                                                                // 25
    virtual void disableDepthWrite() = 0;                                                               // 26
    virtual void enableDepthWrite() = 0;                                                                // 27
    virtual void enableLighting() = 0;                                                                  // 28
    virtual void disableLighting() = 0;                                                                 // 29
    virtual void enableBlending() = 0;                                                                  // 30
    virtual void disableBlending() = 0;                                                                 // 31
    virtual void setSmoothShading() = 0;                                                                // 32
    virtual void setFlatShading() = 0;                                                                  // 33
    virtual void enableNormalize() = 0;                                                                 // 34
    virtual void disableNormalize() = 0;                                                                // 35
    virtual void setTextureUnit(int32_t unit) = 0;                                                      // 36
    virtual uint32_t createTexture(int32_t width, int32_t height, const void* pixels, int32_t clamp,
                                   int32_t unused) = 0;                                                 // 37
    virtual void bindTexture(uint32_t name) = 0;                                                        // 38
    virtual void disableTextureUnit(int32_t unit) = 0;                                                  // 39
    virtual void setBillboardSize(float halfSize) = 0;                                                  // 40
    virtual void setBlendFunc(int32_t source, int32_t destination) = 0;                                 // 41
    virtual void setVertexArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) = 0;  // 42
    virtual void setNormalArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) = 0;  // 43
    virtual void setTexCoordArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) = 0;  // 44
    virtual void setBillboardSource(const float* points, int32_t kind, int32_t skip, int32_t extra) = 0;  // 45
    virtual void setIndexArray(intptr_t offset, int32_t count, int32_t type) = 0;                       // 46
    virtual void drawTriangles(int32_t vertexCount) = 0;                                                // 47
    virtual void drawIndexedTriangles() = 0;                                                            // 48
    virtual void drawBillboards(int32_t count) = 0;                                                     // 49
};

// The one renderer of the process, set once at start-up.
void setRenderer(Renderer* r);
Renderer* renderer();
