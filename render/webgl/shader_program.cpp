/*
 * Compiles the GLSL ES 3.0 program that emulates the fixed-function pipeline and feeds it each
 * draw's state. build compiles both stages and links them, looks up the uniform locations once,
 * and fixes the sampler units and the lit colour. apply then copies the matrix tops, the derived
 * normal matrix, the switches and the per-unit modes from the shared state into those uniforms.
 * The vertex stage transforms, picks the constant or lit colour and generates coordinates. The
 * fragment stage combines up to two textures in turn.
 */
#include "render/webgl/shader_program.h"

#include <cstdio>
#include <string>

namespace webgl {
namespace {

// Vertex stage: transform, the lighting that the renderer can switch on, and
// texture-coordinate generation, all per vertex as the desktop GL does them.
const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 texCoord0;
layout(location = 3) in vec4 texCoord1;

uniform mat4 modelview;
uniform mat4 projection;
uniform mat3 normalMatrix;
uniform bool normalizeNormals;
uniform bool lighting;
uniform vec4 litColour;
// Per unit: -1 no generation, else 0 sphere map, 1 object linear, 2 eye linear.
uniform int texGen[2];

out vec4 smoothColour;
flat out vec4 flatColour;
out vec4 unitCoord0;
out vec4 unitCoord1;

const vec4 kCurrentColour = vec4(1.0);  // never changed from the default

vec4 generated(int mode, vec4 given, vec4 objectPosition, vec4 eyePosition, vec3 eyeNormal) {
    if (mode == 0) {
        // Sphere map: the eye vector reflected about the normal, mapped into
        // the unit square.
        vec3 u = normalize(eyePosition.xyz);
        vec3 r = u - 2.0 * eyeNormal * dot(eyeNormal, u);
        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
        return vec4(r.x / m + 0.5, r.y / m + 0.5, given.zw);
    }
    // The default planes: s from x, t from y (in object or eye space).
    if (mode == 1) return vec4(objectPosition.xy, given.zw);
    if (mode == 2) return vec4(eyePosition.xy, given.zw);
    return given;
}

void main() {
    vec4 eyePosition = modelview * position;
    gl_Position = projection * eyePosition;
    vec3 eyeNormal = normalMatrix * normal;
    if (normalizeNormals) eyeNormal = normalize(eyeNormal);

    vec4 colour = lighting ? litColour : kCurrentColour;
    smoothColour = colour;
    flatColour = colour;
    unitCoord0 = generated(texGen[0], texCoord0, position, eyePosition, eyeNormal);
    unitCoord1 = generated(texGen[1], texCoord1, position, eyePosition, eyeNormal);
}
)";

// Fragment stage: the two texture units in turn, each combining its texel
// with what came before by its environment mode.
const char* const kFragmentShader = R"(#version 300 es
precision highp float;

uniform bool flatShading;
// Per unit: -1 disabled, else 0 add, 1 modulate, 2 replace.
uniform int unitMode[2];
uniform bool clampToBorder[2];
uniform sampler2D texture0;
uniform sampler2D texture1;

in vec4 smoothColour;
flat in vec4 flatColour;
in vec4 unitCoord0;
in vec4 unitCoord1;
out vec4 fragmentColour;

// GL_CLAMP on one mipmap level: the coordinate is clamped to [0, 1] and the
// filter reaches half a texel past the edge into the border colour
// (transparent black). The sampler clamps to the edge texel; scaling by the
// share of the filter footprint inside the texture puts the border back.
vec4 borderedLevel(sampler2D s, vec2 st, float level) {
    vec2 size = vec2(textureSize(s, int(level)));
    vec2 c = clamp(st, 0.0, 1.0);
    vec2 inside = clamp(min(c * size, size - c * size) + 0.5, 0.0, 1.0);
    return textureLod(s, c, level) * inside.x * inside.y;
}

vec4 sampleUnit(sampler2D s, vec4 coord, bool bordered) {
    vec2 st = coord.xy / coord.w;
    if (!bordered) return texture(s, st);
    // The level of detail as the desktop GL picks it for linear mipmaps:
    // level 0 when magnified, else a blend of the two nearest levels.
    vec2 texels = st * vec2(textureSize(s, 0));
    float rho = max(length(dFdx(texels)), length(dFdy(texels)));
    float lastLevel = floor(log2(float(textureSize(s, 0).x)));
    float lod = clamp(log2(max(rho, 1e-8)), 0.0, lastLevel);
    float lower = floor(lod);
    return mix(borderedLevel(s, st, lower), borderedLevel(s, st, min(lower + 1.0, lastLevel)), lod - lower);
}

vec4 combine(int mode, vec4 previous, vec4 texel) {
    if (mode == 0) return vec4(min(previous.rgb + texel.rgb, 1.0), previous.a * texel.a);
    if (mode == 1) return previous * texel;
    return texel;
}

void main() {
    vec4 colour = flatShading ? flatColour : smoothColour;
    // The conditions are uniforms, the same for every fragment of a draw, so
    // the samples' derivatives stay defined inside them.
    if (unitMode[0] >= 0) colour = combine(unitMode[0], colour, sampleUnit(texture0, unitCoord0, clampToBorder[0]));
    if (unitMode[1] >= 0) colour = combine(unitMode[1], colour, sampleUnit(texture1, unitCoord1, clampToBorder[1]));
    fragmentColour = colour;
}
)";

// Returns the shader name, or 0 after printing the log and deleting the shader, so build can test
// both results together.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A log longer than the buffer is cut to 2047 characters plus the terminator.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s shader does not compile: %s\n", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                     log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Scene ambient (0.2) times material ambient (0.2), plus the material's
// emission (none), with the diffuse alpha: all that lighting gives while no
// light is switched on, and the renderer has no operation that switches one on.
constexpr float kLitGrey = 0.2f * 0.2f;

}  // namespace

bool ShaderProgram::build() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    // If either stage fails, program stays 0, and apply then returns at once.
    if (vertex == 0 || fragment == 0) return false;
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting the shaders after linking only marks them; the linked program keeps its code.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader program does not link: %s\n", log);
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    // The program is made current here because the glUniform calls below set uniforms of the
    // current program.
    glUseProgram(program);
    modelview = glGetUniformLocation(program, "modelview");
    projection = glGetUniformLocation(program, "projection");
    normalMatrix = glGetUniformLocation(program, "normalMatrix");
    normalize = glGetUniformLocation(program, "normalizeNormals");
    lighting = glGetUniformLocation(program, "lighting");
    litColour = glGetUniformLocation(program, "litColour");
    flatShading = glGetUniformLocation(program, "flatShading");
    for (int unit = 0; unit < kDrawnTextureUnits; ++unit) {
        // Array elements are looked up one by one, for example unitMode[1], since apply sets one
        // element at a time.
        const std::string index = "[" + std::to_string(unit) + "]";
        unitMode[unit] = glGetUniformLocation(program, ("unitMode" + index).c_str());
        texGen[unit] = glGetUniformLocation(program, ("texGen" + index).c_str());
        clamp[unit] = glGetUniformLocation(program, ("clampToBorder" + index).c_str());
        // Sampler texture0 reads unit 0 and texture1 reads unit 1; these bindings never change, so
        // apply does not set them.
        glUniform1i(glGetUniformLocation(program, ("texture" + std::to_string(unit)).c_str()), unit);
    }
    // The lit colour is constant, so it is set once: 0.04 in each of red, green and blue, with
    // alpha 1.
    glUniform4f(litColour, kLitGrey, kLitGrey, kLitGrey, 1.0f);
    return true;
}

void ShaderProgram::apply(const FixedFunctionState& state, const bool (&clampToBorder)[kDrawnTextureUnits]) {
    if (program == 0) return;
    glUseProgram(program);
    // Only the top of each stack reaches the shader. GL_FALSE is passed because Matrix4 is already
    // column-major, as GLSL expects.
    glUniformMatrix4fv(modelview, 1, GL_FALSE, state.modelview.back().m.data());
    glUniformMatrix4fv(projection, 1, GL_FALSE, state.projection.back().m.data());
    // The normal matrix is recomputed from the modelview top on every apply.
    glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, ::normalMatrix(state.modelview.back()).data());
    glUniform1i(normalize, state.normalize);
    glUniform1i(lighting, state.lighting);
    glUniform1i(flatShading, state.flatShading);
    for (int unit = 0; unit < kDrawnTextureUnits; ++unit) {
        const TextureUnitState& u = state.units[unit];
        // A disabled unit sends -1, which makes the fragment shader skip it; otherwise the enum's
        // integer value is sent as the mode index.
        glUniform1i(unitMode[unit], u.enabled ? int32_t(u.envMode) : -1);
        // A -1 here stops generation, and the vertex shader passes the given coordinates through.
        glUniform1i(texGen[unit], u.texGen ? int32_t(u.texGenMode) : -1);
        // The clamp flag comes from the caller on each draw, since it belongs to the bound texture
        // rather than to the unit state.
        glUniform1i(clamp[unit], clampToBorder[unit]);
    }
}

}  // namespace webgl
