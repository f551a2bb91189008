#include "render/webgl/webgl_renderer.h"

#include "render/webgl/mipmaps.h"

using webgl::FixedFunctionState;
using webgl::fixedFunctionState;

namespace {

constexpr GLenum kBlendFactors[] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
constexpr int32_t kEnvModeCount = 3;
constexpr int32_t kTexGenModeCount = 3;

template <typename Choice>
bool inTable(Choice choice, int32_t size) {
    return int32_t(choice) >= 0 && int32_t(choice) < size;
}

void setSwitch(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

}  // namespace

WebGLRenderer::WebGLRenderer(bool forceClientMemory) {
    program.build();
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

    chooseBufferMode(forceClientMemory);
}

// Two units are drawn: that is what a caller may count on.
int32_t WebGLRenderer::maxTextureUnits() { return webgl::kDrawnTextureUnits; }

void WebGLRenderer::applyViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    glViewport(x, y, width, height);
}

void WebGLRenderer::applyClearColour(float red, float green, float blue, float alpha) {
    glClearColor(red, green, blue, alpha);
}

void WebGLRenderer::setMatrixMode(MatrixMode mode) {
    if (inTable(mode, 2)) fixedFunctionState().matrixMode = mode;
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
    state.matrixMode = MatrixMode::Modelview;
}

void WebGLRenderer::setOrtho2D(float left, float right, float bottom, float top) {
    FixedFunctionState& state = fixedFunctionState();
    state.projection.back() = ortho2D(left, right, bottom, top);
    state.matrixMode = MatrixMode::Modelview;
}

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

void WebGLRenderer::enableTexGen(TexGenMode mode) {
    FixedFunctionState& state = fixedFunctionState();
    // An unknown mode is refused and the previous one stays, but the
    // generation is switched on all the same, as on the desktop.
    if (inTable(mode, kTexGenModeCount)) state.units[state.activeUnit].texGenMode = mode;
    state.units[state.activeUnit].texGen = true;
}

void WebGLRenderer::setTextureEnvMode(TextureEnvMode mode) {
    FixedFunctionState& state = fixedFunctionState();
    if (inTable(mode, kEnvModeCount)) state.units[state.activeUnit].envMode = mode;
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

uint32_t WebGLRenderer::createTexture(int32_t width, int32_t height, const void* pixels, TextureWrap wrap,
                                      int32_t /*unused*/) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // WebGL has no GL_CLAMP: the sampler clamps to the edge texel and the
    // shader blends in the border for textures listed here.
    const bool clamp = wrap != TextureWrap::Repeat;
    const GLint wrapMode = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    if (clamp) clampedTextures.insert(name);
    // Unit state, not texture state: it applies to whatever the unit draws next.
    FixedFunctionState& state = fixedFunctionState();
    state.units[state.activeUnit].envMode = TextureEnvMode::Modulate;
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

void WebGLRenderer::setBlendFunc(BlendFactor source, BlendFactor destination) {
    // An index outside the table is refused and the function stays.
    if (!inTable(source, 3) || !inTable(destination, 3)) return;
    glBlendFunc(kBlendFactors[int32_t(source)], kBlendFactors[int32_t(destination)]);
}
