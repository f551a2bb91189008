#pragma once

#include <cstdint>

#include "math/vec3.h"

// The centre curves of the swept tube and the frame that orients its rings.

// The point of curve `curve` (SweptTube::kCircle or kKnot) at t; one full
// turn for t from 0 to 1.
Vec3 curvePoint(uint8_t curve, float t);

struct RingFrame {
    Vec3 tangent;   // along the curve
    Vec3 normal;    // the ring's angle 0
    Vec3 binormal;  // the ring's angle pi/2
};

// The unit frame of a ring at `point` with the curve's direction `tangent`:
// the binormal is square to the tangent and to the direction from the origin
// to the point, the normal completes the frame.
RingFrame ringFrame(const Vec3& point, const Vec3& tangent);
