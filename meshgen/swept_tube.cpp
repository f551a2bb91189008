#include <cmath>

#include "base/console_text.h"
#include "meshgen/mesh_operations.h"
#include "meshgen/tube_curve.h"
#include "scene_model/operation_parameters.h"
#include "scene_model/scene_object.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneOverTwoPi = 0.15915494309189535;
constexpr float kTangentStep = 0.01f;
constexpr double kTextureTurnsAround = 4.0;
constexpr double kTextureRepeatsAlong = 24.0;

// The whole tube must fit the temporary object's lists; a list that filled
// up would leave quads naming vertices that were never stored.
bool fits(const SceneObject& object, uint64_t rings, uint64_t segments) {
    const uint64_t quadCount = rings * segments;
    return (rings + 1) * (segments + 1) <= uint64_t(object.vertices.capacity()) &&
           quadCount <= uint64_t(object.quads.capacity()) && 2 * quadCount <= uint64_t(object.faces.capacity());
}

}  // namespace

// Parameters: bit 0 origin (Vec3, origin), bit 1 curveScale (float, 1.0),
// bit 2 radius (float, 0.5), bit 3 ringPhase (float, 0), bit 4 rings
// (uint32, 10), bit 5 segments (uint32, 5), bit 6 curve (byte, 0 = circle).
void SweptTube::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    origin = readParameter<kParameters, 0>(reader, presence);
    curveScale = readParameter<kParameters, 1>(reader, presence);
    radius = readParameter<kParameters, 2>(reader, presence);
    ringPhase = readParameter<kParameters, 3>(reader, presence);
    rings = readParameter<kParameters, 4>(reader, presence);
    segments = readParameter<kParameters, 5>(reader, presence);
    curve = readParameter<kParameters, 6>(reader, presence);
}

void SweptTube::apply() {
    consoleText("frenet...\n");

    SceneObject tube;
    // No steps along or around (a division by zero), no such curve, or more
    // than the lists hold: no tube rather than NaN or dangling indices.
    if (rings == 0 || segments == 0 || curve > kKnot || !fits(tube, rings, segments)) return;

    for (uint32_t k = 0; k <= rings; ++k) {
        const float t = float(double(k) / rings);
        const Vec3 point = curvePoint(curve, t);
        const Vec3 tangent = curvePoint(curve, float(t + double(kTangentStep)))
                                 .subtract(curvePoint(curve, float(t - double(kTangentStep))));
        const RingFrame frame = ringFrame(point, tangent);
        const Vec3& n = frame.normal;
        const Vec3& b = frame.binormal;
        for (uint32_t j = 0; j <= segments; ++j) {
            const float theta = float(j * kTwoPi / segments);
            const double c = std::cos(double(theta) + ringPhase);
            const double s = std::sin(double(theta) + ringPhase);
            const Vec3 d{float(n.x * c + b.x * s), float(n.y * c + b.y * s), float(n.z * c + b.z * s)};
            tube.vertices.emplace(float(origin.x + (point.x + double(d.x) * radius) * curveScale),
                                  float(origin.y + (point.y + double(d.y) * radius) * curveScale),
                                  float(origin.z + (point.z + double(d.z) * radius) * curveScale));
            tube.normals.emplace(d);
            tube.texCoords.emplace(TexCoord{float(theta * kTextureTurnsAround * kOneOverTwoPi),
                                            float(t * kTextureRepeatsAlong)});
        }
    }

    const int32_t ringSize = int32_t(segments) + 1;
    auto v = [ringSize](int32_t k, int32_t j) { return k * ringSize + j; };
    for (int32_t k = 0; k < int32_t(rings); ++k) {
        for (int32_t j = 0; j < int32_t(segments); ++j) {
            tube.appendQuad(v(k, j + 1), v(k + 1, j + 1), v(k + 1, j), v(k, j));
        }
    }

    appendToTarget(tube);
    tube.release();
}
