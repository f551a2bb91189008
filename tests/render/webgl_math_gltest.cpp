// The browser renderer builds its matrices and mipmaps itself (WebGL has no
// matrix stacks and filters its own mipmaps as it likes); held here against
// what the desktop's GL and GLU make of the same calls.
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "render/webgl/matrix4.h"
#include "render/webgl/mipmaps.h"
#include "tests/render/gl_test_context.h"

namespace {

class WebGLMathTest : public GLTest {};

// Reads GL's column-major modelview into Matrix4's storage, so the element-wise comparisons below
// hold only if Matrix4 uses the same order.
Matrix4 modelviewOfGL() {
    Matrix4 m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m.data());
    return m;
}

void expectNear(const Matrix4& actual, const Matrix4& expected, const char* what) {
    // 2e-6 absorbs float rounding differences between the driver's arithmetic and Matrix4's on
    // values of a few units.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[size_t(i)], expected.m[size_t(i)], 2e-6f) << what << " element " << i;
}

TEST_F(WebGLMathTest, TransformsMatchTheDesktopMatrixStack) {
    struct Case {
        const char* what;
        void (*gl)();
        Matrix4 (*ours)();
    };
    // Each case runs the same operation once through the GL and GLU matrix stack and once through
    // the Matrix4 functions.
    const Case cases[] = {
        {"translate", [] { glTranslatef(1.5f, -2.0f, 7.25f); }, [] { return translation(1.5f, -2.0f, 7.25f); }},
        // A quarter turn as the scene converts it: 90.000076 degrees.
        {"rotate z", [] { glRotatef(90.000076f, 0, 0, 1); }, [] { return rotation(90.000076f, 0, 0, 1); }},
        {"rotate any axis", [] { glRotatef(33.0f, 1, 2, 3); }, [] { return rotation(33.0f, 1, 2, 3); }},
        {"scale", [] { glScalef(2.0f, 0.5f, -1.0f); }, [] { return scaling(2.0f, 0.5f, -1.0f); }},
        {"perspective", [] { gluPerspective(45.0, 4.0 / 3.0, 1.0, 200.0); },
         [] { return perspective(45.0, 4.0 / 3.0, 1.0, 200.0); }},
        {"ortho2D", [] { gluOrtho2D(0, 800, 0, 600); }, [] { return ortho2D(0, 800, 0, 600); }},
        // The two shots' cameras.
        {"look at, shot 1", [] { gluLookAt(0, 0, -5, 0, 0, 0, 0, 1, 0); }, [] { return lookAt(0, 0, -5, 0, 0, 0, 0, 1, 0); }},
        {"look at, shot 2", [] { gluLookAt(0, -4, -14, 0, 0, 0, 0, 1, 0); },
         [] { return lookAt(0, -4, -14, 0, 0, 0, 0, 1, 0); }},
    };
    for (const Case& c : cases) {
        glLoadIdentity();
        glTranslatef(0.5f, 0.25f, -3.0f);  // products, not just fresh matrices
        c.gl();
        // GL multiplies the new matrix onto the right of the current one, so the expected value is
        // the prior translation times ours; this also checks the order of Matrix4's operator*.
        expectNear(modelviewOfGL(), translation(0.5f, 0.25f, -3.0f) * c.ours(), c.what);
    }
}

TEST_F(WebGLMathTest, NormalMatrixIsTheInverseTranspose) {
    // Non-uniform scaling makes the inverse transpose differ from the upper 3x3 itself, so
    // returning that 3x3 unchanged would fail.
    const Matrix4 m = rotation(30.0f, 0, 1, 0) * scaling(2.0f, 1.0f, 0.5f);
    const std::array<float, 9> n = normalMatrix(m);
    // n^T x m3 is the identity.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += n[size_t(row * 3 + k)] * m(k, column);
            EXPECT_NEAR(sum, row == column ? 1.0f : 0.0f, 1e-6f) << row << "," << column;
        }
    // A zero scale is singular and has no inverse; normalMatrix then returns all zeros.
    EXPECT_EQ(normalMatrix(scaling(0, 1, 1)), (std::array<float, 9>{})) << "singular: zeros";
}

TEST_F(WebGLMathTest, MipmapsEqualGluBuild2DMipmapsLevelForLevel) {
    struct Size {
        int32_t width, height;
    };
    // Square and oblong powers of two, and sizes GLU first scales to one
    // (3 rounds up to 4, 5 and 6 down to 4).
    for (const Size size : {Size{8, 8}, Size{16, 4}, Size{1, 8}, Size{6, 5}, Size{3, 3}}) {
        std::vector<uint8_t> pixels(size_t(size.width) * size.height * 4);
        // A fixed-seed linear congruential generator gives the same noise on every run; each byte
        // takes bits 16 to 23 of the state, which vary more than its lowest bits.
        uint32_t state = 12345;
        for (uint8_t& p : pixels) {
            state = state * 214013u + 2531011u;
            p = uint8_t(state >> 16);
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Tightly packed source rows for GLU, matching how the pixel vector was sized.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const std::vector<MipLevel> ours = buildMipmaps(size.width, size.height, pixels.data());
        // Levels are compared up to the count buildMipmaps made; ASSERT stops at a size mismatch
        // because the read that follows sizes its buffer from GL's width and height.
        for (size_t level = 0; level < ours.size(); ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_HEIGHT, &h);
            ASSERT_EQ(w, ours[level].width) << size.width << "x" << size.height << " level " << level;
            ASSERT_EQ(h, ours[level].height) << size.width << "x" << size.height << " level " << level;
            std::vector<uint8_t> theirs(size_t(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
            EXPECT_EQ(ours[level].rgba, theirs) << size.width << "x" << size.height << " level " << level;
        }
        GLint past = 0;
        // Every level of ours was found above, so a width of 0 one level further shows that GLU
        // built exactly as many.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(ours.size()), GL_TEXTURE_WIDTH, &past);
        EXPECT_EQ(past, 0) << "GLU built no more levels than ours";
        glDeleteTextures(1, &name);
    }
}

}  // namespace
