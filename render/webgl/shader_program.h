#pragma once

#include <GLES3/gl3.h>

#include "render/webgl/fixed_function_state.h"

namespace webgl {

// The one shader program that stands in for the fixed-function pipeline:
// its uniforms carry the state, so every combination the renderer can set
// draws with the same program.
class ShaderProgram {
public:
    // Compiles and links; on failure says why on stderr and draws nothing.
    bool build();
    // Makes the program current and hands it the state for the next draw.
    // `clampToBorder` tells, per drawn unit, whether its texture wants
    // GL_CLAMP.
    void apply(const FixedFunctionState& state, const bool (&clampToBorder)[kDrawnTextureUnits]);

private:
    GLuint program = 0;
    GLint modelview = -1, projection = -1, normalMatrix = -1, normalize = -1;
    GLint lighting = -1, litColour = -1, flatShading = -1;
    GLint unitMode[kDrawnTextureUnits] = {-1, -1};
    GLint texGen[kDrawnTextureUnits] = {-1, -1};
    GLint clamp[kDrawnTextureUnits] = {-1, -1};
};

}  // namespace webgl
