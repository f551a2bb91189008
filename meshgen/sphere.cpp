#include <algorithm>

#include "base/console_text.h"
#include "meshgen/mesh_operations.h"
#include "meshgen/sphere_subdivision.h"
#include "scene_model/operation_parameters.h"
#include "scene_model/scene_object.h"

namespace {

// The regular icosahedron: every vertex of unit length to float precision,
// every triangle wound so that (q - p) x (r - p) points away from the origin.
constexpr float kA = 0.8506507873535156f;
constexpr float kB = 0.525731086730957f;

const Vec3 kIcosahedronVertices[12] = {
    {kA, kB, 0},  {-kA, kB, 0},  {-kA, -kB, 0}, {kA, -kB, 0}, {kB, 0, kA},  {kB, 0, -kA},
    {-kB, 0, -kA}, {-kB, 0, kA}, {0, kA, kB},   {0, -kA, kB}, {0, -kA, -kB}, {0, kA, -kB},
};

const Triangle kIcosahedronFaces[20] = {
    {4, 8, 7},  {4, 7, 9},  {5, 6, 11}, {5, 10, 6}, {0, 4, 3},  {0, 3, 5},  {2, 7, 1},
    {2, 1, 6},  {8, 0, 11}, {8, 11, 1}, {9, 10, 3}, {9, 2, 10}, {8, 4, 0},  {11, 0, 5},
    {4, 9, 3},  {5, 3, 10}, {7, 8, 1},  {6, 1, 11}, {7, 2, 9},  {6, 10, 2},
};

}  // namespace

// Parameters: bit 0 radius (float, 1.0), bit 1 levels (byte, 2),
// bit 2 centre (Vec3, origin), bit 3 inward (byte, 0).
void Sphere::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    radius = readParameter<kParameters, 0>(reader, presence);
    levels = readParameter<kParameters, 1>(reader, presence);
    centre = readParameter<kParameters, 2>(reader, presence);
    inward = readParameter<kParameters, 3>(reader, presence);
}

void Sphere::apply() {
    // The misspelling is the program's own log text.
    consoleText("spehere::render()\n");
    consoleText("numLevels: %d\n", levels);

    SceneObject sphere;
    for (const Vec3& v : kIcosahedronVertices) sphere.vertices.emplace(v);
    for (const Triangle& f : kIcosahedronFaces) {
        sphere.faces.emplace(inward ? Triangle{f.c, f.b, f.a} : f);
    }
    for (int pass = 0; pass < std::min<int>(levels, kMaxLevels); ++pass) subdivisionPass(sphere);

    // Normals and texture coordinates come from the unit vector, before the
    // radius and the centre move the vertex.
    for (int32_t i = 0; i < sphere.vertices.count(); ++i) {
        Vec3& vertex = *sphere.vertices[i];
        const Vec3 unit = vertex.normalise();
        sphere.texCoords.emplace(TexCoord{float((unit.x + 1.0) * 0.5), float((unit.y + 1.0) * 0.5)});
        sphere.normals.emplace(inward ? unit.negated() : unit);
        vertex = {float(double(unit.x) * radius + centre.x), float(double(unit.y) * radius + centre.y),
                  float(double(unit.z) * radius + centre.z)};
    }

    appendToTarget(sphere);
    sphere.release();
}
