/*
 * Provides the GTest fixture that GL tests derive from. SetUpTestSuite creates one hidden context
 * through the platform layer and records any error text. SetUp fails the test with that text if
 * creation failed; otherwise it puts back the GL state described below. Static helpers read
 * framebuffer pixels and single integer state values. Because the flag and error are static
 * members of GLTest, every derived fixture in the process shares one context, so state a test
 * leaves behind is cleared only by the next SetUp.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// One hidden 800 x 600 context per test process, with the state the tests
// lean on put back before each test: identity matrices in pixel coordinates,
// no client arrays, unit 0, nothing bound, white current colour.
class GLTest : public ::testing::Test {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    static void SetUpTestSuite() {
        // Runs once per suite; after a success later suites reuse the context, while a failed
        // creation is tried again by the next suite.
        if (!contextReady) {
            contextReady = platform::createHiddenGLContext(kWidth, kHeight, contextError);
        }
    }

protected:
    void SetUp() override {
        // ASSERT ends SetUp here, so no GL call runs without a context, and the recorded error
        // text explains why.
        ASSERT_TRUE(contextReady) << contextError;
        // The multitexture and buffer entry points are looked up through the platform layer by
        // their core names and cast to the glext.h pointer types.
        auto activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platform::glProcAddress("glActiveTexture"));
        auto clientActiveTexture =
            reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(platform::glProcAddress("glClientActiveTexture"));
        auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(platform::glProcAddress("glBindBuffer"));
        // Units 0 to 3 are reset on both sides, because texture coordinate arrays belong to the
        // client unit while enables and bindings belong to the server unit.
        for (GLenum unit = 0; unit < 4; ++unit) {
            activeTexture(GL_TEXTURE0 + unit);
            clientActiveTexture(GL_TEXTURE0 + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Unit 0 is reselected last, so tests start with it active for both server and client
        // calls.
        activeTexture(GL_TEXTURE0);
        clientActiveTexture(GL_TEXTURE0);
        bindBuffer(GL_ARRAY_BUFFER, 0);
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // An orthographic projection over the window size puts a vertex at (x, y) on pixel (x, y),
        // which readPixels and litPixels coordinates rely on.
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

public:
    // RGBA bytes of a rectangle of the framebuffer, bottom row first.
    static std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
        // The size is computed in size_t so a large width times height cannot overflow int.
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        // Alignment 1 keeps rows unpadded, matching the tightly sized buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // Pixels of the rectangle whose red channel is not black.
    static int litPixels(int x, int y, int width, int height) {
        const std::vector<uint8_t> rgba = readPixels(x, y, width, height);
        int lit = 0;
        // Stepping by 4 visits only the red byte of each pixel.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            lit += rgba[i] != 0 ? 1 : 0;
        }
        return lit;
    }

    static GLint integer(GLenum name) {
        GLint value = 0;
        // value starts at 0, so a query that writes nothing returns 0.
        glGetIntegerv(name, &value);
        return value;
    }

private:
    static inline bool contextReady = false;
    static inline std::string contextError;
};
