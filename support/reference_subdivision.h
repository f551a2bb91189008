#pragma once

#include <cmath>
#include <cstdint>

#include "scene_model/scene_object.h"

// The subdivision pass written as plainly as it is described: every midpoint
// scans the whole vertex list and keeps its last match. Quadratic, and the
// yardstick that the fast pass must equal index for index (the tests) and
// beat (the benchmark).
inline void referenceSubdivisionPass(SceneObject& object) {
    auto near = [](const Vec3& a, const Vec3& b) {
        const double limit = double(0.0001f);
        return std::fabs(double(a.x) - b.x) < limit && std::fabs(double(a.y) - b.y) < limit &&
               std::fabs(double(a.z) - b.z) < limit;
    };
    const int32_t faceCount = object.faces.count();
    for (int32_t t = 0; t < faceCount; ++t) {
        Triangle& face = *object.faces[t];
        const int32_t i0 = face.a, i1 = face.b, i2 = face.c;
        const Vec3& v0 = *object.vertices[i0];
        const Vec3& v1 = *object.vertices[i1];
        const Vec3& v2 = *object.vertices[i2];
        const Vec3 mid[3] = {v0.add(v1).divided(2), v1.add(v2).divided(2), v0.add(v2).divided(2)};
        int32_t index[3] = {-1, -1, -1};
        for (int32_t i = 0; i < object.vertices.count(); ++i) {
            for (int k = 0; k < 3; ++k) {
                if (near(*object.vertices[i], mid[k])) index[k] = i;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (index[k] < 0) {
                index[k] = object.vertices.count();
                object.vertices.emplace(mid[k]);
            }
        }
        object.faces.emplace(Triangle{index[2], index[1], i2});
        object.faces.emplace(Triangle{index[0], index[1], index[2]});
        object.faces.emplace(Triangle{i0, index[0], index[2]});
        face = {index[0], i1, index[1]};
    }
}
