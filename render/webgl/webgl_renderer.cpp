#include "render/webgl/webgl_renderer.h"

#include "render/webgl/mipmaps.h"

using webgl::FixedFunctionState;
using webgl::fixedFunctionState;

namespace {

// The float nearest 1/255: colour bytes become channel values through it.
constexpr float kByteToUnit = 0.003921569f;
constexpr GLenum kBlendFactors[] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
constexpr int32_t kEnvModeCount = 3;
constexpr int32_t kTexGenModeCount = 3;

bool inTable(int32_t index, int32_t size) { return index >= 0 && index < size; }

void setSwitch(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

}  // namespace

WebGLRenderer::WebGLRenderer(bool forceClientMemory) {
    program.build();
    billboardVertices.resize(kBillboardAreaBytes / sizeof(float));
    billboardTexCoords.resize(kBillboardAreaBytes / sizeof(float));
    glGenBuffers(webgl::kAttributeCount, streamBuffers);
    glGenBuffers(1, &streamIndexBuffer);

    // The values a vertex takes from a switched-off array: the desktop's
    // current normal and texture coordinates at start.
    glVertexAttrib4f(webgl::kPosition, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib3f(webgl::kNormal, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(webgl::kTexCoord0, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(webgl::kTexCoord1, 0.0f, 0.0f, 0.0f, 1.0f);

    disableLighting();
    disableTexGen();
    disableCulling();
    disableDepthTest();
    disableNormalize();
    disableBlending();

    if (forceClientMemory) {
        bufferMode = kClientMemory;
        nextArrayHandle = 1;
        nextIndexHandle = 1;
        // Handle 0 means "no buffer": its record keeps positions equal to handles.
        arrayBuffers.append(BufferRecord{nullptr, 0, kNullRecordBytes});
        indexBuffers.append(BufferRecord{nullptr, 0, kNullRecordBytes});
    }
    bindBuffer(0, 0);
    bindBuffer(1, 0);
}

// Two units are drawn: that is what a caller may count on.
int32_t WebGLRenderer::maxTextureUnits() { return webgl::kDrawnTextureUnits; }

void WebGLRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    viewportWidth = width;
    viewportHeight = height;
    glViewport(x, y, width, height);
}

int32_t WebGLRenderer::getViewportWidth() { return viewportWidth; }
int32_t WebGLRenderer::getViewportHeight() { return viewportHeight; }

void WebGLRenderer::setClearColour(uint32_t colour) {
    glClearColor(float(colour & 0xFF) * kByteToUnit, float((colour >> 8) & 0xFF) * kByteToUnit,
                 float((colour >> 16) & 0xFF) * kByteToUnit, float((colour >> 24) & 0xFF) * kByteToUnit);
}

void WebGLRenderer::setMatrixMode(int32_t mode) {
    if (mode == 0) fixedFunctionState().matrixMode = webgl::MatrixMode::Modelview;
    if (mode == 1) fixedFunctionState().matrixMode = webgl::MatrixMode::Projection;
}

void WebGLRenderer::loadIdentity() { fixedFunctionState().current() = Matrix4::identity(); }

// A push past the stack's depth or a pop of its last matrix is an error the
// desktop GL ignores, leaving the stack as it was.
void WebGLRenderer::pushMatrix() {
    std::vector<Matrix4>& stack = fixedFunctionState().currentStack();
    if (stack.size() < webgl::kMatrixStackDepth) stack.push_back(stack.back());
}

void WebGLRenderer::popMatrix() {
    std::vector<Matrix4>& stack = fixedFunctionState().currentStack();
    if (stack.size() > 1) stack.pop_back();
}

void WebGLRenderer::setPerspective(float fovY, float aspect, float zNear, float zFar) {
    FixedFunctionState& state = fixedFunctionState();
    state.projection.back() = perspective(fovY, aspect, zNear, zFar);
    state.matrixMode = webgl::MatrixMode::Modelview;
}

void WebGLRenderer::setOrtho2D(float left, float right, float bottom, float top) {
    FixedFunctionState& state = fixedFunctionState();
    state.projection.back() = ortho2D(left, right, bottom, top);
    state.matrixMode = webgl::MatrixMode::Modelview;
}

void WebGLRenderer::reserved() {}

void WebGLRenderer::translate(float x, float y, float z) {
    Matrix4& m = fixedFunctionState().current();
    m = m * translation(x, y, z);
}

void WebGLRenderer::rotate(float angleDegrees, float x, float y, float z) {
    Matrix4& m = fixedFunctionState().current();
    m = m * rotation(angleDegrees, x, y, z);
}

void WebGLRenderer::scale(float x, float y, float z) {
    Matrix4& m = fixedFunctionState().current();
    m = m * scaling(x, y, z);
}

void WebGLRenderer::clearDepthBuffer() {
    // A depth clear honours the write mask, which drawing may have left off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void WebGLRenderer::clearColourBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void WebGLRenderer::disableTexGen() {
    FixedFunctionState& state = fixedFunctionState();
    state.units[state.activeUnit].texGen = false;
}

void WebGLRenderer::enableTexGen(int32_t mode) {
    FixedFunctionState& state = fixedFunctionState();
    // An unknown mode is refused and the previous one stays, but the
    // generation is switched on all the same, as on the desktop.
    if (inTable(mode, kTexGenModeCount)) state.units[state.activeUnit].texGenMode = mode;
    state.units[state.activeUnit].texGen = true;
}

void WebGLRenderer::setTextureEnvMode(int32_t mode) {
    FixedFunctionState& state = fixedFunctionState();
    if (inTable(mode, kEnvModeCount)) state.units[state.activeUnit].envMode = mode;
    textureEnvMode = mode;
}

void WebGLRenderer::enableCulling() { glEnable(GL_CULL_FACE); }
void WebGLRenderer::disableCulling() { glDisable(GL_CULL_FACE); }
void WebGLRenderer::enableDepthTest() { glEnable(GL_DEPTH_TEST); }
void WebGLRenderer::disableDepthTest() { glDisable(GL_DEPTH_TEST); }
void WebGLRenderer::disableDepthWrite() { glDepthMask(GL_FALSE); }
void WebGLRenderer::enableDepthWrite() { glDepthMask(GL_TRUE); }
void WebGLRenderer::enableLighting() { fixedFunctionState().lighting = true; }
void WebGLRenderer::disableLighting() { fixedFunctionState().lighting = false; }
void WebGLRenderer::enableBlending() { setSwitch(GL_BLEND, true); }
void WebGLRenderer::disableBlending() { setSwitch(GL_BLEND, false); }
void WebGLRenderer::setSmoothShading() { fixedFunctionState().flatShading = false; }
void WebGLRenderer::setFlatShading() { fixedFunctionState().flatShading = true; }
void WebGLRenderer::enableNormalize() { fixedFunctionState().normalize = true; }
void WebGLRenderer::disableNormalize() { fixedFunctionState().normalize = false; }

void WebGLRenderer::setTextureUnit(int32_t unit) {
    if (!inTable(unit, webgl::kTextureUnits)) return;
    FixedFunctionState& state = fixedFunctionState();
    state.activeUnit = unit;
    state.clientActiveUnit = unit;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

uint32_t WebGLRenderer::createTexture(int32_t width, int32_t height, const void* pixels, int32_t clamp,
                                      int32_t /*unused*/) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // WebGL has no GL_CLAMP: the sampler clamps to the edge texel and the
    // shader blends in the border for textures listed here.
    const GLint wrap = clamp != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (clamp != 0) clampedTextures.insert(name);
    // Unit state, not texture state: it applies to whatever the unit draws next.
    FixedFunctionState& state = fixedFunctionState();
    state.units[state.activeUnit].envMode = webgl::kEnvModulate;
    state.units[state.activeUnit].texture = name;

    const std::vector<MipLevel> levels = buildMipmaps(width, height, static_cast<const uint8_t*>(pixels));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < levels.size(); ++level) {
        const MipLevel& l = levels[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     l.rgba.data());
    }
    return name;
}

void WebGLRenderer::bindTexture(uint32_t name) {
    FixedFunctionState& state = fixedFunctionState();
    state.units[state.activeUnit].enabled = true;
    state.units[state.activeUnit].texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
}

void WebGLRenderer::disableTextureUnit(int32_t unit) {
    setTextureUnit(unit);
    FixedFunctionState& state = fixedFunctionState();
    state.units[state.activeUnit].enabled = false;
}

void WebGLRenderer::setBlendFunc(int32_t source, int32_t destination) {
    // An index outside the table is refused and the function stays.
    if (!inTable(source, 3) || !inTable(destination, 3)) return;
    glBlendFunc(kBlendFactors[source], kBlendFactors[destination]);
}
