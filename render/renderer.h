/*
 * Declares the interface that every scene draw goes through, the enumerations its calls take, and
 * the accessor pair for the process's one renderer. Handles from createBuffer are bound with
 * bindBuffer. The offsets that the array and index setters take are read against the buffer bound
 * at that moment, and with handle 0 bound they are memory addresses.
 */
#pragma once

#include <cstdint>

// The choices a Renderer call takes. Each value is a position in a table of
// enumerants inside the implementation, so callers never name GL constants;
// the values are fixed (the scene data and the tests depend on them).
enum class BufferKind : int32_t { Vertex = 0, Index = 1 };
// Passed to the buffer-object upload; client-memory buffers ignore it.
enum class BufferUsage : int32_t { StaticDraw = 0, DynamicDraw = 1, StreamDraw = 2 };
enum class MatrixMode : int32_t { Modelview = 0, Projection = 1 };
enum class TexGenMode : int32_t { SphereMap = 0, ObjectLinear = 1, EyeLinear = 2 };
// createTexture sets the unit to modulate on its own, whatever was set before.
enum class TextureEnvMode : int32_t { Add = 0, Modulate = 1, Replace = 2 };
enum class BlendFactor : int32_t { One = 0, OneMinusSourceAlpha = 1, SourceAlpha = 2 };
// UnsignedInt is the index type until setIndexArray sets one; batched index draws step 4 bytes per
// index.
enum class DataType : int32_t { Float = 0, Double = 1, Int = 2, Short = 3, UnsignedInt = 4 };
// Any value other than Repeat clamps on the desktop renderer.
enum class TextureWrap : int32_t { Repeat = 0, Clamp = 1 };
// Billboard centres as consecutive x, y, z floats: the one kind that draws.
enum class BillboardKind : int32_t { PointTriples = 3 };

// Every piece of per-object drawing state, every upload and every draw call of
// the scene goes through this interface. The operations are declared in their
// slot order.
class Renderer {
public:

    // Returns the handle to bind later; in client memory the kind is left bound to 0 afterwards.
    virtual int32_t createBuffer(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) = 0;  // 0
    // Handle 0 unbinds; array and index offsets set after that are taken as memory addresses.
    virtual void bindBuffer(BufferKind kind, int32_t handle) = 0;                                       // 1
    virtual int32_t maxTextureUnits() = 0;                                                              // 2
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;                  // 3
    virtual int32_t getViewportWidth() = 0;                                                             // 4
    virtual int32_t getViewportHeight() = 0;                                                            // 5
    // Bytes from low to high are red, green, blue and alpha, each divided by 255: 0xFF0000FF gives
    // red 1, green 0, blue 0 and alpha 1.
    virtual void setClearColour(uint32_t colour) = 0;                                                   // 6
    virtual void setMatrixMode(MatrixMode mode) = 0;                                                    // 7
    virtual void loadIdentity() = 0;                                                                    // 8
    virtual void pushMatrix() = 0;                                                                      // 9
    virtual void popMatrix() = 0;                                                                       // 10
    // Replaces the projection matrix and leaves the matrix mode at modelview; setOrtho2D does the
    // same.
    virtual void setPerspective(float fovY, float aspect, float zNear, float zFar) = 0;                 // 11
    virtual void setOrtho2D(float left, float right, float bottom, float top) = 0;                      // 12
    // Holds slot 13 so that later slots keep their positions; the shared core implements it as
    // doing nothing.
    virtual void reserved() = 0;                                                                        // 13
    virtual void translate(float x, float y, float z) = 0;                                              // 14
    virtual void rotate(float angleDegrees, float x, float y, float z) = 0;                             // 15
    virtual void scale(float x, float y, float z) = 0;                                                  // 16
    virtual void clearDepthBuffer() = 0;                                                                // 17
    virtual void clearColourBuffer() = 0;                                                               // 18
    virtual void disableTexGen() = 0;                                                                   // 19
    virtual void enableTexGen(TexGenMode mode) = 0;                                                     // 20
    virtual void setTextureEnvMode(TextureEnvMode mode) = 0;                                            // 21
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
    // Units 0 to 3 only; other values are ignored.
    virtual void setTextureUnit(int32_t unit) = 0;                                                      // 36
    // `pixels` holds width × height texels of R, G, B, A bytes; the last argument is not used. The
    // new texture is left bound.
    virtual uint32_t createTexture(int32_t width, int32_t height, const void* pixels, TextureWrap wrap,
                                   int32_t unused) = 0;                                                 // 37
    // Also turns 2D texturing on for the active unit.
    virtual void bindTexture(uint32_t name) = 0;                                                        // 38
    virtual void disableTextureUnit(int32_t unit) = 0;                                                  // 39
    // Each billboard corner lies halfSize along the camera's right and up axes from its centre.
    virtual void setBillboardSize(float halfSize) = 0;                                                  // 40
    virtual void setBlendFunc(BlendFactor source, BlendFactor destination) = 0;                         // 41
    // `offset` is read against the vertex buffer bound now; a handle without data switches the
    // array off instead.
    virtual void setVertexArray(intptr_t offset, int32_t components, DataType type, int32_t stride) = 0;  // 42
    virtual void setNormalArray(intptr_t offset, int32_t components, DataType type, int32_t stride) = 0;  // 43
    virtual void setTexCoordArray(intptr_t offset, int32_t components, DataType type, int32_t stride) = 0;  // 44
    // The points are kept by pointer and read as 3 floats per billboard by drawBillboards, so they
    // must outlive it; only skip 0 with PointTriples draws, and `extra` is ignored.
    virtual void setBillboardSource(const float* points, BillboardKind kind, int32_t skip, int32_t extra) = 0;  // 45
    // `count` counts indices; a bound handle without data makes it 0.
    virtual void setIndexArray(intptr_t offset, int32_t count, DataType type) = 0;                      // 46
    // `vertexCount` counts vertices from the start of the arrays, three per triangle.
    virtual void drawTriangles(int32_t vertexCount) = 0;                                                // 47
    virtual void drawIndexedTriangles() = 0;                                                            // 48
    // Reads the modelview matrix at the call, clamps `count` to 0..21845, binds vertex buffer 0,
    // and leaves the vertex and texture-coordinate arrays pointing at shared scratch.
    virtual void drawBillboards(int32_t count) = 0;                                                     // 49

protected:
    // The renderer lives until the process ends and is never deleted through
    // this interface: no destructors in the table.
    ~Renderer() = default;
};

// The one renderer of the process, set once at start-up.
void setRenderer(Renderer* r);
// Null until setRenderer has run.
Renderer* renderer();
