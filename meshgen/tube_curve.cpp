#include "meshgen/tube_curve.h"

#include <cmath>

#include "meshgen/mesh_operations.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kKnotScale = 0.04f;

}  // namespace

Vec3 curvePoint(uint8_t curve, float t) {
    const double a = kTwoPi * t;
    if (curve == SweptTube::kKnot) {
        return {float(kKnotScale * (15 * std::sin(2 * a) - 10 * std::cos(a) - 2 * std::cos(5 * a))),
                float(kKnotScale * (10 * std::sin(a) - 15 * std::cos(2 * a) - 2 * std::sin(5 * a))),
                float(kKnotScale * (10 * std::cos(3 * a)))};
    }
    return {float(std::cos(a)), float(std::sin(a)), 0.0f};
}

RingFrame ringFrame(const Vec3& point, const Vec3& tangent) {
    RingFrame frame;
    frame.tangent = tangent;
    frame.tangent.normalise();
    Vec3 outward = point;
    outward.normalise();
    frame.binormal = frame.tangent.cross(outward).normalise();
    if (frame.binormal == Vec3(0, 0, 0)) {
        // The point sits at the origin or the curve runs straight along the
        // direction to it: that direction says nothing about the ring's turn,
        // so take the axis least aligned with the tangent in its place.
        const Vec3& t = frame.tangent;
        const float ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
        const Vec3 axis = ax <= ay && ax <= az ? Vec3(1, 0, 0) : ay <= az ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        frame.binormal = frame.tangent.cross(axis).normalise();
    }
    frame.normal = frame.binormal.cross(frame.tangent).normalise();
    return frame;
}
