/*
 * Direct GL calls a frame makes outside the renderer. Viewport, clear, depth test and pixel
 * read-back go straight to WebGL. Perspective and lookAt have no WebGL call, so they are written
 * into the top matrices of the shared fixed-function state, where the renderer's shader reads them
 * at its next draw.
 */
#include "render/direct_gl.h"

#include <GLES3/gl3.h>

#include "render/webgl/fixed_function_state.h"

// The direct calls act on the matrix stacks the WebGL renderer draws with,
// as the desktop's act on the context's.
namespace directgl {

void viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void clearColourAndDepth(float red, float green, float blue, float alpha) {
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void enableDepthTest() { glEnable(GL_DEPTH_TEST); }

void perspective(double fovY, double aspect, double zNear, double zFar) {
    webgl::FixedFunctionState& state = webgl::fixedFunctionState();
    // Switches the mode as glMatrixMode would, so later matrix calls through the renderer act on
    // the projection stack; the top is replaced rather than multiplied into.
    state.matrixMode = MatrixMode::Projection;
    state.projection.back() = ::perspective(fovY, aspect, zNear, zFar);
}

void lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
            double upY, double upZ) {
    webgl::FixedFunctionState& state = webgl::fixedFunctionState();
    state.matrixMode = MatrixMode::Modelview;
    state.modelview.back() = ::lookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

void readPixels(int width, int height, unsigned char* rgba) {
    // Rows are packed tightly, so width * 4 bytes per row fill the caller's buffer with no padding
    // between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace directgl
