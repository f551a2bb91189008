/*
 * Puts the Renderer's matrix, state, texture and clear calls onto OpenGL 1.1 and GLU, on the
 * thread that holds the current context. The constructor loads the extension entry points,
 * switches lighting, texture generation, culling, depth test, normalization and blending off, and
 * then picks the buffer mode. Choices given as enum positions become GL constants through the
 * enumerant tables. Texture-unit switches go through the entry points, which skip a call the
 * driver gave no pointer for.
 */
#include "render/gl/gl_renderer.h"

#include <GL/glu.h>

#include "platform/platform.h"
#include "render/gl/gl_enumerant_tables.h"

namespace {

// Units outside 0..3 are ignored by setTextureUnit, whatever maxTextureUnits reports.
constexpr int32_t kTextureUnits = 4;

}  // namespace

// The entry points are loaded in the initializer list because chooseBufferMode, at the end of the
// body, binds buffer 0 through bindBuffer, which in buffer-object mode calls
// entryPoints.bindBuffer.
GLRenderer::GLRenderer(bool forceClientMemory) : entryPoints(loadEntryPoints(platform::glProcAddress)) {
    disableLighting();
    disableTexGen();
    disableCulling();
    disableDepthTest();
    disableNormalize();
    disableBlending();

    // Client memory is used when the driver does not list the extension or when forceClientMemory
    // is true, even on a driver with buffer objects.
    chooseBufferMode(!isExtensionSupported("GL_ARB_vertex_buffer_object") || forceClientMemory);
}

int32_t GLRenderer::maxTextureUnits() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return units;
}

void GLRenderer::applyViewport(int32_t x, int32_t y, int32_t width, int32_t height) { glViewport(x, y, width, height); }

void GLRenderer::applyClearColour(float red, float green, float blue, float alpha) {
    glClearColor(red, green, blue, alpha);
}

// A mode outside the two values leaves GL's matrix mode as it was.
void GLRenderer::setMatrixMode(MatrixMode mode) {
    if (mode == MatrixMode::Modelview) {
        glMatrixMode(GL_MODELVIEW);
    } else if (mode == MatrixMode::Projection) {
        glMatrixMode(GL_PROJECTION);
    }
}

void GLRenderer::loadIdentity() { glLoadIdentity(); }
void GLRenderer::pushMatrix() { glPushMatrix(); }
void GLRenderer::popMatrix() { glPopMatrix(); }

// Replaces the projection matrix and always ends in modelview mode, so the following translate,
// rotate and scale calls move the model; the caller's earlier mode is not restored.
void GLRenderer::setPerspective(float fovY, float aspect, float zNear, float zFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovY, aspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
}

void GLRenderer::setOrtho2D(float left, float right, float bottom, float top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(left, right, bottom, top);
    glMatrixMode(GL_MODELVIEW);
}

void GLRenderer::translate(float x, float y, float z) { glTranslatef(x, y, z); }
void GLRenderer::rotate(float angleDegrees, float x, float y, float z) { glRotatef(angleDegrees, x, y, z); }
void GLRenderer::scale(float x, float y, float z) { glScalef(x, y, z); }

void GLRenderer::clearDepthBuffer() {
    // A depth clear honours the write mask, which drawing may have left off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::clearColourBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void GLRenderer::disableTexGen() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void GLRenderer::enableTexGen(TexGenMode mode) {
    const GLint generation = GLint(enumerant(kTexGenModes, mode));
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, generation);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, generation);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void GLRenderer::setTextureEnvMode(TextureEnvMode mode) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(enumerant(kTextureEnvModes, mode)));
}

void GLRenderer::enableCulling() { glEnable(GL_CULL_FACE); }
void GLRenderer::disableCulling() { glDisable(GL_CULL_FACE); }
void GLRenderer::enableDepthTest() { glEnable(GL_DEPTH_TEST); }
void GLRenderer::disableDepthTest() { glDisable(GL_DEPTH_TEST); }
void GLRenderer::disableDepthWrite() { glDepthMask(GL_FALSE); }
void GLRenderer::enableDepthWrite() { glDepthMask(GL_TRUE); }
void GLRenderer::enableLighting() { glEnable(GL_LIGHTING); }
void GLRenderer::disableLighting() { glDisable(GL_LIGHTING); }
void GLRenderer::enableBlending() { glEnable(GL_BLEND); }
void GLRenderer::disableBlending() { glDisable(GL_BLEND); }
void GLRenderer::setSmoothShading() { glShadeModel(GL_SMOOTH); }
void GLRenderer::setFlatShading() { glShadeModel(GL_FLAT); }
void GLRenderer::enableNormalize() { glEnable(GL_NORMALIZE); }
void GLRenderer::disableNormalize() { glDisable(GL_NORMALIZE); }

// Server and client active units move together, so a following bindTexture and setTexCoordArray
// reach the same unit; unit 2, for example, selects GL_TEXTURE0_ARB + 2.
void GLRenderer::setTextureUnit(int32_t unit) {
    if (unit < 0 || unit >= kTextureUnits) {
        return;
    }
    entryPoints.activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
    entryPoints.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
}

// Leaves the new texture bound on the active unit. The minification filter samples mipmaps, so GLU
// builds the whole chain; with only a base level the texture would be incomplete and draw
// untextured.
uint32_t GLRenderer::createTexture(int32_t width, int32_t height, const void* pixels, TextureWrap wrap,
                                   int32_t /*unused*/) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    const GLint wrapMode = wrap != TextureWrap::Repeat ? GL_CLAMP : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    // Unit state, not texture state: it applies to whatever the unit draws next.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Pixel bytes in memory are R, G, B, A.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// Saves every server and client attribute group on GL's attribute stacks; returnToStartState
// expects this push to be there.
void GLRenderer::keepStartState() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

// Pops in the reverse order of the pushes, then pushes again so the next reload still finds one
// saved copy on each stack.
void GLRenderer::returnToStartState() {
    glPopClientAttrib();
    glPopAttrib();
    keepStartState();
}

void GLRenderer::deleteTexture(uint32_t name) {
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
}

void GLRenderer::bindTexture(uint32_t name) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
}

// Leaves `unit` active. For a unit outside 0..3, setTextureUnit changes nothing, so texturing is
// switched off on whichever unit was already active.
void GLRenderer::disableTextureUnit(int32_t unit) {
    setTextureUnit(unit);
    glDisable(GL_TEXTURE_2D);
}

void GLRenderer::setBlendFunc(BlendFactor source, BlendFactor destination) {
    glBlendFunc(enumerant(kBlendFactors, source), enumerant(kBlendFactors, destination));
}

void GLRenderer::drawTriangles(int32_t vertexCount) { glDrawArrays(GL_TRIANGLES, 0, vertexCount); }
