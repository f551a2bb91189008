/*
 * Checks the GL state a GLRenderer leaves on a live context: construction turning drawing switches
 * and buffer bindings off, the buffer mode it picks, how a packed clear colour splits into
 * channels, matrix mode and projection setup, the viewport, texture unit selection and texture
 * creation. Each test builds its own renderer on the shared context from GLTest, whose SetUp
 * resets the state first. Results are read back through glGet queries and the fixture's integer
 * helper, not through the renderer, so they show what reached the driver.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gl_test_context.h"
#include "render/gl/gl_extensions.h"
#include "render/gl/gl_renderer.h"

namespace {

using GLRendererStateTest = GLTest;

// Every switch is enabled first, so a constructor that left any of them alone would fail here; the
// hex value streamed on failure names the enum that stayed on.
TEST_F(GLRendererStateTest, ConstructionSwitchesTheDrawingStateOff) {
    const GLenum switches[] = {GL_LIGHTING, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_CULL_FACE,
                               GL_DEPTH_TEST, GL_NORMALIZE, GL_BLEND};
    for (GLenum s : switches) {
        glEnable(s);
    }
    GLRenderer renderer(false);
    for (GLenum s : switches) {
        EXPECT_FALSE(glIsEnabled(s)) << std::hex << s;
    }
    // Construction must also leave no vertex or element buffer bound, which the ARB binding
    // queries report as 0.
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
}

TEST_F(GLRendererStateTest, BufferModeFollowsTheDriverUnlessClientMemoryIsForced) {
    // The first expectation needs a driver that offers buffer objects, so the test stops here if
    // the extension is missing.
    ASSERT_TRUE(isExtensionSupported("GL_ARB_vertex_buffer_object"));
    // With false the mode follows the driver; true forces client memory even though buffer objects
    // are available.
    EXPECT_EQ(GLRenderer(false).mode(), GLRenderer::kBufferObjects);
    EXPECT_EQ(GLRenderer(true).mode(), GLRenderer::kClientMemory);
}

TEST_F(GLRendererStateTest, ClearColourTakesRedFromTheLowestByte) {
    struct Case {
        uint32_t colour;
        float rgba[4];
    };
    // Red is the lowest byte and alpha the highest: 0x80FF0000 gives red 0x00, green 0x00, blue
    // 0xFF = 1.0 and alpha 0x80 = 128/255; the second case ORs 0xFF into the low byte so red comes
    // out 1.0.
    const Case cases[] = {
        {0x80FF0000u, {0.0f, 0.0f, 1.0f, 128 / 255.0f}},
        {0x33221100u | 0xFFu, {1.0f, 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f}},
    };
    GLRenderer renderer(false);
    for (const Case& c : cases) {
        renderer.setClearColour(c.colour);
        float clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        for (int i = 0; i < 4; ++i) {
            // A tolerance of 1e-6 allows for the byte-to-float rounding while still telling
            // neighbouring byte values apart, which differ by 1/255, about 0.0039.
            EXPECT_NEAR(clear[i], c.rgba[i], 1e-6f) << std::hex << c.colour << " channel " << i;
        }
    }
}

TEST_F(GLRendererStateTest, MatrixModeOutsideItsRangeChangesNothing) {
    GLRenderer renderer(false);
    renderer.setMatrixMode(MatrixMode::Projection);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    // Both values lie outside the enum's range and must be ignored, so projection, set just
    // before, is still the current mode afterwards.
    renderer.setMatrixMode(MatrixMode(2));
    renderer.setMatrixMode(MatrixMode(-1));
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    renderer.setMatrixMode(MatrixMode::Modelview);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(GLRendererStateTest, ProjectionsReplaceTheProjectionAndLeaveModelviewCurrent) {
    GLRenderer renderer(false);
    float m[16];

    renderer.setMatrixMode(MatrixMode::Projection);
    renderer.translate(5, 5, 5);  // must not survive: the projection starts from identity
    // A 90 degree field of view with aspect 2: cot(45 degrees) is 1, so m[0] = 1 / 2 = 0.5 and
    // m[5] = 1.
    renderer.setPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    // The projection setters switch back to modelview themselves, so callers need not restore the
    // mode after setting a projection.
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 0.5f, 1e-6f);  // cot(45 degrees) / aspect
    EXPECT_NEAR(m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(m[11], -1.0f, 1e-6f);
    EXPECT_NEAR(m[12], 0.0f, 1e-6f);

    renderer.setMatrixMode(MatrixMode::Projection);
    // For 0..800 by 0..600, m[0] = 2 / 800, m[5] = 2 / 600 and m[12] = -(800 + 0) / (800 - 0) =
    // -1.
    renderer.setOrtho2D(0.0f, 800.0f, 0.0f, 600.0f);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0f / 800.0f, 1e-7f);
    EXPECT_NEAR(m[5], 2.0f / 600.0f, 1e-7f);
    EXPECT_NEAR(m[12], -1.0f, 1e-6f);
}

TEST_F(GLRendererStateTest, ViewportIsRememberedAndSet) {
    GLRenderer renderer(false);
    renderer.setViewport(10, 20, 300, 200);
    // The getters answer from what the renderer stored, so GL_VIEWPORT is read as well to show the
    // call reached the driver.
    EXPECT_EQ(renderer.getViewportWidth(), 300);
    EXPECT_EQ(renderer.getViewportHeight(), 200);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 300, 200}));
}

TEST_F(GLRendererStateTest, TextureUnitSelectsServerAndClientUnitWithinFour) {
    GLRenderer renderer(false);
    // The checks below use unit 3, so fewer than four units ends the test.
    ASSERT_GE(renderer.maxTextureUnits(), 4);
    renderer.setTextureUnit(3);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE3_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE3_ARB);
    renderer.setTextureUnit(2);
    // After unit 2 is selected, 4 and -1 fall outside 0..3 and are ignored: both the server and
    // the client active unit stay at unit 2.
    renderer.setTextureUnit(4);
    renderer.setTextureUnit(-1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
}

TEST_F(GLRendererStateTest, DisableTextureUnitLeavesThatUnitCurrent) {
    GLRenderer renderer(false);
    const uint32_t pixel = 0xFFFFFFFFu;
    // One white pixel is enough, since only the per-unit enable state matters here.
    const uint32_t name = renderer.createTexture(1, 1, &pixel, TextureWrap::Repeat, 6);
    renderer.setTextureUnit(0);
    renderer.bindTexture(name);
    renderer.setTextureUnit(1);
    renderer.bindTexture(name);
    renderer.setTextureUnit(0);

    // disableTextureUnit(1) leaves unit 1 active with GL_TEXTURE_2D off, while unit 0, selected
    // again, still has texturing on: only the named unit is changed.
    renderer.disableTextureUnit(1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    renderer.setTextureUnit(0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLRendererStateTest, CreateTextureRepeatsOrClampsAndBuildsMipmaps) {
    struct Case {
        int32_t clamp;
        GLint wrap;
    };
    // TextureWrap is built from a raw integer: 0 repeats, while 1 and also -3 clamp, so a nonzero
    // value, negative included, clamps.
    const Case cases[] = {{0, GL_REPEAT}, {1, GL_CLAMP}, {-3, GL_CLAMP}};
    // 4 x 2 pixels with distinct bytes, so the upload order shows.
    std::vector<uint32_t> pixels(8);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        // Pixel i is 0x04030201 + i * 0x10101010, up to 0x74737271 for i = 7 with no carry, so
        // every byte differs between pixels and a reordered upload cannot compare equal.
        pixels[i] = 0x04030201u + i * 0x10101010u;
    }
    GLRenderer renderer(false);
    // Unit 1 is active during creation to show that createTexture leaves the caller's unit
    // selected and binds the new texture there.
    renderer.setTextureUnit(1);
    for (const Case& c : cases) {
        // The environment mode is reset to GL_REPLACE before each creation, so the GL_MODULATE
        // check below shows that createTexture itself sets it.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        const uint32_t name = renderer.createTexture(4, 2, pixels.data(), TextureWrap(c.clamp), 6);
        EXPECT_EQ(uint32_t(integer(GL_TEXTURE_BINDING_2D)), name);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
        // Creation binds the texture but leaves GL_TEXTURE_2D disabled; texturing is enabled
        // through bindTexture, as the previous test shows.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, c.wrap) << "clamp " << c.clamp;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, c.wrap) << "clamp " << c.clamp;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);

        std::vector<uint32_t> level0(8);
        // A pack alignment of 1 reads the texels tightly into level0, whose size assumes no row
        // padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
        EXPECT_EQ(level0, pixels);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &value);
        EXPECT_EQ(value, 1);  // 4 x 2, 2 x 1, 1 x 1
    }
}

}  // namespace
