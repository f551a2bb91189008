#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene_model/operation.h"
#include "scene_model/scene_object.h"

// Parameter bytes as the scene data stores them: little-endian, packed.
class ParamBytes {
public:
    ParamBytes& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    ParamBytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    ParamBytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    ParamBytes& vec3(float x, float y, float z) { return f32(x).f32(y).f32(z); }

    std::vector<uint8_t> bytes;
};

// Parses `params` as the record's parameters and returns what the parse
// printed.
inline std::string parseCapturing(Operation& op, uint8_t presence, const ParamBytes& params = {}) {
    testing::internal::CaptureStdout();
    op.parse(presence, params.bytes.data(), int32_t(params.bytes.size()));
    return testing::internal::GetCapturedStdout();
}

// Runs `op` on `target` as an object build does and returns what it printed.
inline std::string applyCapturing(Operation& op, SceneObject& target) {
    op.target = &target;
    testing::internal::CaptureStdout();
    op.apply();
    return testing::internal::GetCapturedStdout();
}

inline Vec3 faceNormal(const SceneObject& o, const Triangle& f) {
    const Vec3& a = *o.vertices[f.a];
    return o.vertices[f.b]->subtract(a).cross(o.vertices[f.c]->subtract(a));
}

inline Vec3 faceCentre(const SceneObject& o, const Triangle& f) {
    return o.vertices[f.a]->add(*o.vertices[f.b]).add(*o.vertices[f.c]).scaled(1.0f / 3.0f);
}

inline double dot(const Vec3& a, const Vec3& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

// The geometry lists of an object, for comparing two objects whole.
struct GeometrySnapshot {
    std::vector<float> vertices, normals, texCoords;
    std::vector<int32_t> faces;
    bool operator==(const GeometrySnapshot&) const = default;
};

inline GeometrySnapshot snapshot(const SceneObject& o) {
    GeometrySnapshot s;
    for (const auto& v : o.vertices) s.vertices.insert(s.vertices.end(), {v->x, v->y, v->z});
    for (const auto& n : o.normals) s.normals.insert(s.normals.end(), {n->x, n->y, n->z});
    for (const auto& t : o.texCoords) s.texCoords.insert(s.texCoords.end(), {t->u, t->v});
    for (const auto& f : o.faces) s.faces.insert(s.faces.end(), {f->a, f->b, f->c});
    return s;
}
