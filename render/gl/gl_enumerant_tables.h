#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/renderer.h"

// The Renderer's enumerations select OpenGL enumerants from these tables, by
// value.
inline constexpr std::array<GLenum, 3> kBlendFactors = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
inline constexpr std::array<GLenum, 5> kDataTypes = {GL_FLOAT, GL_DOUBLE, GL_INT, GL_SHORT, GL_UNSIGNED_INT};
inline constexpr std::array<GLenum, 3> kTexGenModes = {GL_SPHERE_MAP, GL_OBJECT_LINEAR, GL_EYE_LINEAR};
inline constexpr std::array<GLenum, 3> kTextureEnvModes = {GL_ADD, GL_MODULATE, GL_REPLACE};
inline constexpr std::array<GLenum, 3> kBufferUsages = {GL_STATIC_DRAW_ARB, GL_DYNAMIC_DRAW_ARB, GL_STREAM_DRAW_ARB};
inline constexpr std::array<GLenum, 2> kBufferTargets = {GL_ARRAY_BUFFER_ARB, GL_ELEMENT_ARRAY_BUFFER_ARB};

// An index outside the table is a caller error; it selects GL_INVALID_ENUM,
// which OpenGL rejects without changing any state, rather than reading past
// the table.
template <size_t N, typename Choice>
constexpr GLenum enumerant(const std::array<GLenum, N>& table, Choice choice) {
    const auto index = int32_t(choice);
    return index >= 0 && size_t(index) < N ? table[size_t(index)] : GL_INVALID_ENUM;
}
