/*
 * A Renderer that draws nothing and keeps no graphics state, used by tests that run without a
 * window. Each override appends its own name to calls, so a test can check which calls were made
 * and in what order. The two creating calls also copy their input into buffers or textures and
 * hand back that entry's position counted from 1. Every getter returns 0, and all other arguments
 * are dropped, so tests can check only call order and uploaded bytes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/renderer.h"

// A renderer for tests without a window: every call is recorded by name, and
// uploads keep copies of what they were given so tests can look at them.
class FakeRenderer : public Renderer {
public:
    // One createBuffer call: its kind and a copy of exactly sizeBytes bytes, taken when the call
    // ran, so later changes to the caller's memory do not show here.
    struct Upload {
        BufferKind kind;
        std::vector<uint8_t> bytes;
    };
    // One createTexture call: its size and wrap, and width * height * 4 bytes copied from the
    // pixels given, four bytes per pixel.
    struct Texture {
        int32_t width, height;
        TextureWrap wrap;
        std::vector<uint8_t> pixels;
    };

    // Nothing clears these vectors, so a test that reuses one FakeRenderer sees every call and
    // upload since it was constructed.
    std::vector<std::string> calls;
    std::vector<Upload> buffers;    // handle i is buffers[i - 1]
    std::vector<Texture> textures;  // name i is textures[i - 1]

    // The handle is the size of buffers after the push, so the first upload gets 1 and 0 is never
    // returned. The usage hint is ignored, and a size of 0 stores an empty copy.
    int32_t createBuffer(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage /*usage*/) override {
        calls.push_back("createBuffer");
        const auto* p = static_cast<const uint8_t*>(data);
        buffers.push_back({kind, std::vector<uint8_t>(p, p + sizeBytes)});
        return int32_t(buffers.size());
    }
    void bindBuffer(BufferKind /*kind*/, int32_t /*handle*/) override { calls.push_back("bindBuffer"); }
    // Reports no texture units at all, so code that loops over the available units does no work
    // against this fake.
    int32_t maxTextureUnits() override { calls.push_back("maxTextureUnits"); return 0; }
    void setViewport(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) override { calls.push_back("setViewport"); }
    // setViewport stores nothing, so both viewport getters return 0 whatever was set before.
    int32_t getViewportWidth() override { calls.push_back("getViewportWidth"); return 0; }
    int32_t getViewportHeight() override { calls.push_back("getViewportHeight"); return 0; }
    void setClearColour(uint32_t /*colour*/) override { calls.push_back("setClearColour"); }
    void setMatrixMode(MatrixMode /*mode*/) override { calls.push_back("setMatrixMode"); }
    void loadIdentity() override { calls.push_back("loadIdentity"); }
    void pushMatrix() override { calls.push_back("pushMatrix"); }
    void popMatrix() override { calls.push_back("popMatrix"); }
    void setPerspective(float /*fovY*/, float /*aspect*/, float /*zNear*/, float /*zFar*/) override { calls.push_back("setPerspective"); }
    void setOrtho2D(float /*left*/, float /*right*/, float /*bottom*/, float /*top*/) override { calls.push_back("setOrtho2D"); }
    void reserved() override { calls.push_back("reserved"); }
    void translate(float /*x*/, float /*y*/, float /*z*/) override { calls.push_back("translate"); }
    void rotate(float /*angleDegrees*/, float /*x*/, float /*y*/, float /*z*/) override { calls.push_back("rotate"); }
    void scale(float /*x*/, float /*y*/, float /*z*/) override { calls.push_back("scale"); }
    void clearDepthBuffer() override { calls.push_back("clearDepthBuffer"); }
    void clearColourBuffer() override { calls.push_back("clearColourBuffer"); }
    void disableTexGen() override { calls.push_back("disableTexGen"); }
    void enableTexGen(TexGenMode /*mode*/) override { calls.push_back("enableTexGen"); }
    void setTextureEnvMode(TextureEnvMode /*mode*/) override { calls.push_back("setTextureEnvMode"); }
    void enableCulling() override { calls.push_back("enableCulling"); }
    void disableCulling() override { calls.push_back("disableCulling"); }
    void enableDepthTest() override { calls.push_back("enableDepthTest"); }
    void disableDepthTest() override { calls.push_back("disableDepthTest"); }
    void disableDepthWrite() override { calls.push_back("disableDepthWrite"); }
    void enableDepthWrite() override { calls.push_back("enableDepthWrite"); }
    void enableLighting() override { calls.push_back("enableLighting"); }
    void disableLighting() override { calls.push_back("disableLighting"); }
    void enableBlending() override { calls.push_back("enableBlending"); }
    void disableBlending() override { calls.push_back("disableBlending"); }
    void setSmoothShading() override { calls.push_back("setSmoothShading"); }
    void setFlatShading() override { calls.push_back("setFlatShading"); }
    void enableNormalize() override { calls.push_back("enableNormalize"); }
    void disableNormalize() override { calls.push_back("disableNormalize"); }
    void setTextureUnit(int32_t /*unit*/) override { calls.push_back("setTextureUnit"); }
    // The caller must pass at least width * height * 4 readable bytes, since that many are copied.
    // The last argument is ignored.
    uint32_t createTexture(int32_t width, int32_t height, const void* pixels, TextureWrap wrap, int32_t /*unused*/) override {
        calls.push_back("createTexture");
        const auto* p = static_cast<const uint8_t*>(pixels);
        // The sizes become size_t before they are multiplied, so the byte count does not overflow
        // int32_t on large sizes.
        textures.push_back({width, height, wrap, std::vector<uint8_t>(p, p + size_t(width) * size_t(height) * 4)});
        // Texture names are counted apart from buffer handles, so a buffer and a texture can both
        // have the number 1.
        return uint32_t(textures.size());
    }
    // The name is not checked against textures, and which texture was bound is not recorded.
    void bindTexture(uint32_t /*name*/) override { calls.push_back("bindTexture"); }
    void disableTextureUnit(int32_t /*unit*/) override { calls.push_back("disableTextureUnit"); }
    void setBillboardSize(float /*halfSize*/) override { calls.push_back("setBillboardSize"); }
    void setBlendFunc(BlendFactor /*source*/, BlendFactor /*destination*/) override { calls.push_back("setBlendFunc"); }
    void setVertexArray(intptr_t /*offset*/, int32_t /*components*/, DataType /*type*/, int32_t /*stride*/) override { calls.push_back("setVertexArray"); }
    void setNormalArray(intptr_t /*offset*/, int32_t /*components*/, DataType /*type*/, int32_t /*stride*/) override { calls.push_back("setNormalArray"); }
    void setTexCoordArray(intptr_t /*offset*/, int32_t /*components*/, DataType /*type*/, int32_t /*stride*/) override { calls.push_back("setTexCoordArray"); }
    void setBillboardSource(const float* /*points*/, BillboardKind /*kind*/, int32_t /*skip*/, int32_t /*extra*/) override { calls.push_back("setBillboardSource"); }
    void setIndexArray(intptr_t /*offset*/, int32_t /*count*/, DataType /*type*/) override { calls.push_back("setIndexArray"); }
    // Draw calls keep only their name, so a test can see that a draw happened but not how many
    // vertices or billboards it asked for.
    void drawTriangles(int32_t /*vertexCount*/) override { calls.push_back("drawTriangles"); }
    void drawIndexedTriangles() override { calls.push_back("drawIndexedTriangles"); }
    void drawBillboards(int32_t /*count*/) override { calls.push_back("drawBillboards"); }
};
