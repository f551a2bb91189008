#include <algorithm>
#include <cmath>

#include "meshgen/mesh_operations.h"
#include "scene_model/operation_parameters.h"
#include "scene_model/scene_object.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Turns v about the z axis by `angle` radians through its polar form, with
// the radius and the polar angle held as floats.
void turnAboutZ(Vec3& v, double angle) {
    const float rho = float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y));
    const float alpha = float(std::atan2(double(v.y), double(v.x)));
    v.x = float(rho * std::cos(alpha + angle));
    v.y = float(rho * std::sin(alpha + angle));
}

}  // namespace

// Parameters: bit 0 sweepAngle (uint32 read quietly, as signed degrees, 0),
// bit 1 instances (uint32, 5), bit 2 mode (uint32, 2 = turn about z).
void RadialCopy::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    sweepAngle = int32_t(readParameter<kParameters, 0>(reader, presence));
    instances = readParameter<kParameters, 1>(reader, presence);
    mode = readParameter<kParameters, 2>(reader, presence);
}

void RadialCopy::apply() {
    if (instances <= 1) return;
    const float step = float(sweepAngle * kRadiansPerDegree);

    // Copies past the point where the target's vertex list is full would add
    // nothing; making them anyway could mean billions of empty objects.
    const int32_t vertexCount = target->vertices.count();
    const int32_t room = target->vertices.capacity() - vertexCount;
    const uint32_t copyCount =
        vertexCount == 0 ? 0 : std::min<uint32_t>(instances - 1, uint32_t((room + vertexCount - 1) / vertexCount));

    // Each copy is of the geometry as it was when the operation started: the
    // first vertexCount vertices and faceCount faces, which appending leaves
    // as they are. Normals and texture coordinates are copied as far as they
    // go (a Box adds no texture coordinates).
    SceneObject& object = *target;
    const int32_t faceCount = object.faces.count();
    const int32_t normalCount = std::min(vertexCount, object.normals.count());
    const int32_t texCoordCount = std::min(vertexCount, object.texCoords.count());
    for (uint32_t m = 1; m <= copyCount; ++m) {
        // The angle divides by `instances`, not `instances` - 1: 180 degrees
        // in 2 instances turns the copy by 90.
        const double angle = double(float(m * double(step))) / instances;
        const bool turn = mode == kTurnAboutZ;
        const int32_t base = object.vertices.count();
        // Vertices beyond the lists' capacity are dropped, and so is a face
        // that would name one of them.
        const int32_t vertexCountAfter = std::min(object.vertices.capacity(), base + vertexCount);
        for (int32_t f = 0; f < faceCount; ++f) {
            const Triangle& t = *object.faces[f];
            const Triangle moved{t.a + base, t.b + base, t.c + base};
            if (std::max({moved.a, moved.b, moved.c}) < vertexCountAfter) object.faces.emplace(moved);
        }
        for (int32_t i = 0; i < vertexCount; ++i) {
            Vec3 v = *object.vertices[i];
            if (turn) turnAboutZ(v, angle);
            object.vertices.emplace(v);
        }
        for (int32_t i = 0; i < normalCount; ++i) {
            Vec3 n = *object.normals[i];
            if (turn) turnAboutZ(n, angle);
            object.normals.emplace(n);
        }
        for (int32_t i = 0; i < texCoordCount; ++i) object.texCoords.emplace(*object.texCoords[i]);
    }
}
