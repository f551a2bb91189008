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

    const int32_t layer = (X + 1) * (Z + 1);
    auto v = [layer, X](int32_t i, int32_t j, int32_t k) { return i * layer + j * (X + 1) + k; };
    auto quad = [&box](int32_t a, int32_t b, int32_t c, int32_t e) { box.quads.emplace(Quad{a, b, c, e}); };
    for (int32_t j = 0; j < Z; ++j) {
        for (int32_t k = 0; k < X; ++k) {
            quad(v(0, j, k), v(0, j, k + 1), v(0, j + 1, k + 1), v(0, j + 1, k));
            quad(v(Y, j + 1, k), v(Y, j + 1, k + 1), v(Y, j, k + 1), v(Y, j, k));
        }
    }
    for (int32_t i = 0; i < Y; ++i) {
        for (int32_t k = 0; k < X; ++k) {
            quad(v(i, 0, k + 1), v(i, 0, k), v(i + 1, 0, k), v(i + 1, 0, k + 1));
            quad(v(i, Z, k), v(i, Z, k + 1), v(i + 1, Z, k + 1), v(i + 1, Z, k));
        }
        for (int32_t j = 0; j < Z; ++j) {
            quad(v(i, j, 0), v(i, j + 1, 0), v(i + 1, j + 1, 0), v(i + 1, j, 0));
            quad(v(i + 1, j, X), v(i + 1, j + 1, X), v(i, j + 1, X), v(i, j, X));
        }
    }

    box.quadsToTriangles();
    box.computeSmoothNormals();
    appendToTarget(box);
    box.release();
}
