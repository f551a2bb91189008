#include <algorithm>
#include <cmath>
#include <vector>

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

    // Every copy is taken before any is appended: each copies the geometry
    // as it was when the operation started.
    std::vector<std::unique_ptr<SceneObject>> copies;
    for (uint32_t m = 1; m <= copyCount; ++m) copies.push_back(target->cloneGeometry());

    if (mode == kTurnAboutZ) {
        for (uint32_t m = 1; m <= copyCount; ++m) {
            // The angle divides by `instances`, not `instances` - 1: 180
            // degrees in 2 instances turns the copy by 90.
            const double angle = double(float(m * double(step))) / instances;
            SceneObject& copy = *copies[m - 1];
            for (const auto& v : copy.vertices) turnAboutZ(*v, angle);
            for (const auto& n : copy.normals) turnAboutZ(*n, angle);
        }
    }

    for (auto& copy : copies) {
        target->appendGeometry(*copy);
        copy->release();
    }
}
