#include "meshgen/sphere_subdivision.h"

#include <cmath>
#include <cstdint>

#include "scene_model/scene_object.h"

namespace {

// The 32-bit float nearest 0.0001, compared against differences formed in
// double.
constexpr double kMatchDistance = 9.999999747378752e-05;

bool matches(const Vec3& a, const Vec3& b) {
    return std::fabs(double(a.x) - b.x) < kMatchDistance && std::fabs(double(a.y) - b.y) < kMatchDistance &&
           std::fabs(double(a.z) - b.z) < kMatchDistance;
}

// The last of the first `count` vertices that matches p, or -1: scanning
// from the end, the first match found is the last one in the list. A shared
// edge's midpoint was appended during this pass, near the end, so a midpoint
// that exists is found after a short scan; only new ones scan everything.
int32_t lastMatch(const PtrArray<Vec3>& vertices, int32_t count, const Vec3& p) {
    int32_t i = count;
    while (--i >= 0 && !matches(*vertices[i], p)) {}
    return i;
}

}  // namespace

void subdivisionPass(SceneObject& object) {
    PtrArray<Vec3>& vertices = object.vertices;
    const int32_t faceCount = object.faces.count();
    for (int32_t t = 0; t < faceCount; ++t) {
        Triangle& face = *object.faces[t];
        const int32_t i0 = face.a, i1 = face.b, i2 = face.c;
        const Vec3 midpoints[3] = {vertices[i0]->add(*vertices[i1]).divided(2.0f),
                                   vertices[i1]->add(*vertices[i2]).divided(2.0f),
                                   vertices[i0]->add(*vertices[i2]).divided(2.0f)};
        // All three are looked up before any is appended: a midpoint never
        // matches another of the same face.
        const int32_t count = vertices.count();
        int32_t index[3];
        for (int k = 0; k < 3; ++k) {
            index[k] = lastMatch(vertices, count, midpoints[k]);
            if (index[k] < 0) {
                index[k] = vertices.count();
                vertices.emplace(midpoints[k]);
            }
        }
        const int32_t m01 = index[0], m12 = index[1], m02 = index[2];
        object.faces.emplace(Triangle{m02, m12, i2});
        object.faces.emplace(Triangle{m01, m12, m02});
        object.faces.emplace(Triangle{i0, m01, m02});
        face = {m01, i1, m12};
    }
}
