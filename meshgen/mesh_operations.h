#pragma once

#include <cstdint>
#include <memory>

#include "math/vec3.h"
#include "scene_model/operation.h"
#include "scene_model/operation_parameters.h"

// The four mesh operations. Each fills its `target` object with geometry;
// `parse` reads parameter k of the class's `kParameters` when bit k of the
// presence byte is set; absent ones take the table's default
// (scene_model/operation_parameters.h).

// A sphere subdivided from the icosahedron; with `inward` set it faces its
// centre (a sky sphere seen from inside).
class Sphere final : public OperationType<Sphere, 100> {
public:
    // Five passes (10,242 vertices, 20,480 faces) is the most that fits the
    // object lists; more are not run.
    static constexpr int kMaxLevels = 5;
    static constexpr OperationParameter kParameters[] = {
        floatParameter("radius", 1.0f), byteParameter("levels", 2), vec3Parameter("centre", Vec3(0, 0, 0)),
        byteParameter("inward", 0)};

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
    static constexpr OperationParameter kParameters[] = {
        vec3Parameter("origin", Vec3(0, 0, 0)), floatParameter("curveScale", 1.0f), floatParameter("radius", 0.5f),
        floatParameter("ringPhase", 0.0f),      u32Parameter("rings", 10),           u32Parameter("segments", 5),
        byteParameter("curve", kCircle)};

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
    // The angle is read quietly (the one uint32 without a log line) and signed.
    static constexpr OperationParameter kParameters[] = {
        {"sweepAngle", OperationParameter::Read::kU32Quiet, OperationParameter::Shown::kSigned, 0, {}},
        u32Parameter("instances", 5), u32Parameter("mode", kTurnAboutZ)};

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
    static constexpr OperationParameter kParameters[] = {
        vec3Parameter("centre", Vec3(0, 0, 0)), vec3Parameter("size", Vec3(1, 1, 1)), u32Parameter("divisionsX", 1),
        u32Parameter("divisionsY", 1), u32Parameter("divisionsZ", 1)};

    struct Divisions {
        uint32_t x, y, z;
    };

    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    Vec3 centre{0, 0, 0};
    Vec3 size{0, 0, 0};  // edge lengths along x, y, z
    Divisions divisions{0, 0, 0};
};
