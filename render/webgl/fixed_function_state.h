#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "render/renderer.h"
#include "render/webgl/matrix4.h"

// The fixed-function state of the desktop GL that WebGL 2 does not keep: the
// matrix stacks, lighting, shading, texture environments and coordinate
// generation, and where each vertex array comes from. The renderer and the
// direct calls of a frame (projection, camera) share it; the shaders read it
// at every draw.
namespace webgl {

// The shaders draw two texture units, as the intro's materials use.
constexpr int kDrawnTextureUnits = 2;
// The renderer accepts units 0 to 3; units 2 and 3 keep state and draw nothing.
constexpr int kTextureUnits = 4;
constexpr size_t kMatrixStackDepth = 32;

struct TextureUnitState {
    bool enabled = false;  // GL_TEXTURE_2D
    GLuint texture = 0;
    TextureEnvMode envMode = TextureEnvMode::Modulate;
    bool texGen = false;  // S and T are always switched together
    TexGenMode texGenMode = TexGenMode::EyeLinear;
};

// One vertex array: from a buffer object at an offset, or from memory the
// renderer streams into a buffer of its own before each draw.
struct ArraySource {
    bool enabled = false;
    GLuint buffer = 0;
    const uint8_t* memory = nullptr;  // when no buffer object holds the data
    intptr_t offset = 0;
    int32_t components = 0;
    GLenum type = GL_FLOAT;
    int32_t stride = 0;
};

enum Attribute : GLuint { kPosition = 0, kNormal = 1, kTexCoord0 = 2, kTexCoord1 = 3, kAttributeCount = 4 };

struct FixedFunctionState {
    std::vector<Matrix4> modelview{Matrix4::identity()};
    std::vector<Matrix4> projection{Matrix4::identity()};
    MatrixMode matrixMode = MatrixMode::Modelview;

    bool lighting = false;
    bool normalize = false;
    bool flatShading = false;
    TextureUnitState units[kTextureUnits];
    int32_t activeUnit = 0;
    int32_t clientActiveUnit = 0;
    ArraySource arrays[kAttributeCount];

    std::vector<Matrix4>& currentStack() { return matrixMode == MatrixMode::Modelview ? modelview : projection; }
    Matrix4& current() { return currentStack().back(); }
};

// The one state of the process, for the one context.
FixedFunctionState& fixedFunctionState();

}  // namespace webgl
