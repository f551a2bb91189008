#pragma once

#include <cstdint>
#include <memory>

#include "math/vec3.h"
#include "scene_base/operation.h"

// The four mesh operations. Each fills its `target` object with geometry;
// parameters are read by `parse`, absent ones take the defaults listed with
// each class's parse (sphere.cpp, swept_tube.cpp, radial_copy.cpp, box.cpp).

// A sphere subdivided from the icosahedron; with `inward` set it faces its
// centre (a sky sphere seen from inside).
class Sphere final : public OperationType<Sphere, 100> {
public:
    // Five passes (10,242 vertices, 20,480 faces) is the most that fits the
    // object lists; more are not run.
    static constexpr int kMaxLevels = 5;

    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    float radius = 0.0f;
    uint8_t levels = 0;
    Vec3 centre{0, 0, 0};
    uint8_t inward = 0;
};

// A tube swept along a closed curve (unit circle or knot), each ring turned
// by a frame built from the tangent and the direction from the origin.
class SweptTube final : public OperationType<SweptTube, 101> {
public:
    static constexpr uint8_t kCircle = 0;
    static constexpr uint8_t kKnot = 1;

    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    Vec3 origin{0, 0, 0};
    float curveScale = 0.0f;  // scales the curve and the tube's thickness together
    float radius = 0.0f;
    float ringPhase = 0.0f;  // radians added to the angle around every ring
    uint32_t rings = 0;      // steps along the curve: rings + 1 vertex rings
    uint32_t segments = 0;   // steps around the tube: segments + 1 vertices a ring
    uint8_t curve = kCircle;
};

// Appends `instances` - 1 copies of the target's geometry, turned about the
// z axis by equal steps when `mode` is 2.
class RadialCopy final : public OperationType<RadialCopy, 102> {
public:
    static constexpr uint32_t kTurnAboutZ = 2;

    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    int32_t sweepAngle = 0;  // whole degrees that `instances` steps would cover
    uint32_t instances = 0;  // including the existing geometry
    uint32_t mode = 0;
};

// The surface of an axis-aligned box from a lattice of points, every side a
// grid of quads, with smooth normals and no texture coordinates.
class Box final : public OperationType<Box, 103> {
public:

    struct Divisions {
        uint32_t x, y, z;
    };

    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    Vec3 centre{0, 0, 0};
    Vec3 size{0, 0, 0};  // edge lengths along x, y, z
    Divisions divisions{0, 0, 0};
};
