#include <algorithm>

#include "meshgen/mesh_operations.h"
#include "scene_model/operation_parameters.h"
#include "scene_model/scene_object.h"

namespace {

// The lattice (every point, also the interior ones) and the quads of all
// six sides must fit the temporary object's lists, vertexFaces included:
// computeSmoothNormals keeps one list per vertex.
bool fits(const SceneObject& object, const Box::Divisions& d) {
    const uint64_t vertexRoom = uint64_t(std::min(object.vertices.capacity(), object.vertexFaces.capacity()));
    if (d.x > vertexRoom || d.y > vertexRoom || d.z > vertexRoom) return false;
    const uint64_t x = d.x, y = d.y, z = d.z;
    const uint64_t quadCount = 2 * (x * z + x * y + y * z);
    return (x + 1) * (y + 1) * (z + 1) <= vertexRoom && quadCount <= uint64_t(object.quads.capacity()) &&
           2 * quadCount <= uint64_t(object.faces.capacity());
}

}  // namespace

// Nothing in the intro's data sets a box; its parameters follow the layout
// of the other mesh operations: bit 0 centre (Vec3, origin), bit 1 size
// (Vec3 of edge lengths, (1, 1, 1)), bits 2, 3, 4 divisions along x, y, z
// (uint32 each, 1).
void Box::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    centre = readParameter<kParameters, 0>(reader, presence);
    this->size = readParameter<kParameters, 1>(reader, presence);
    divisions.x = readParameter<kParameters, 2>(reader, presence);
    divisions.y = readParameter<kParameters, 3>(reader, presence);
    divisions.z = readParameter<kParameters, 4>(reader, presence);
}

void Box::apply() {
    SceneObject box;
    // A side without steps (a division by zero) or a lattice larger than the
    // lists: no box rather than NaN or dangling indices.
    const Divisions& d = divisions;
    if (d.x == 0 || d.y == 0 || d.z == 0 || !fits(box, d)) return;
    const int32_t X = int32_t(d.x), Y = int32_t(d.y), Z = int32_t(d.z);

    const Vec3& p = centre;
    const Vec3& s = size;
    for (int32_t i = 0; i <= Y; ++i) {
        for (int32_t j = 0; j <= Z; ++j) {
            for (int32_t k = 0; k <= X; ++k) {
                box.vertices.emplace(float(p.x + s.x * (double(k) / X - 0.5)),
                                     float(p.y + s.y * (double(i) / Y - 0.5)),
                                     float(p.z + s.z * (double(j) / Z - 0.5)));
            }
        }
    }

    // Index steps: along x, along z, along y.
    const int32_t row = X + 1, layer = row * (Z + 1);
    // Pairs of opposite sides, quad by quad: the quad at s with corner steps
    // a and b is (s, s + a, s + a + b, s + b). A side wound the other way
    // starts at its far corner with a negative step.
    auto sidePair = [&box](int32_t first, int32_t second, int32_t count, int32_t step, int32_t a1, int32_t b1,
                           int32_t a2, int32_t b2) {
        for (int32_t n = 0; n < count; ++n, first += step, second += step) {
            box.appendQuad(first, first + a1, first + a1 + b1, first + b1);
            box.appendQuad(second, second + a2, second + a2 + b2, second + b2);
        }
    };
    // Bottom (y = 0) and top.
    for (int32_t j = 0; j < Z; ++j) sidePair(j * row, Y * layer + (j + 1) * row, X, 1, 1, row, 1, -row);
    for (int32_t i = 0; i < Y; ++i) {
        const int32_t base = i * layer;
        // z = 0 and z = far, then x = 0 and x = far.
        sidePair(base + 1, base + Z * row, X, 1, -1, layer, 1, layer);
        sidePair(base, base + layer + X, Z, row, row, layer, row, -layer);
    }

    box.computeSmoothNormals();
    appendToTarget(box);
    box.release();
}
