#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/vec3.h"
#include "scene_model/operation.h"
#include "base/ptr_array.h"

class AnimTrack;

struct Quad {
    int32_t a, b, c, d;
};

// Front face: corners a, b, c run counter-clockwise as seen by the viewer.
struct Triangle {
    int32_t a, b, c;
};

struct TexCoord {
    float u, v;
};

// The faces that use one vertex; sized exactly once, appends unchecked.
struct IndexList {
    explicit IndexList(int32_t cap) : items(std::make_unique<int32_t[]>(size_t(cap))), capacity(cap) {}
    std::unique_ptr<int32_t[]> items;
    int32_t count = 0;
    int32_t capacity;
};

// The geometry of a built object as the renderer takes it: position, normal
// and texture coordinates per vertex, three corner indices per face.
struct PackedGeometry {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<int32_t> indices;
};

// One drawable thing of the scene: identity, generator operations, material,
// transform, animation tracks, geometry lists and, once uploaded, the handles
// of the renderer buffers that hold the packed geometry.
class SceneObject {
public:
    static constexpr int32_t kGeometryCapacity = 30000;
    static constexpr int kTrackSlots = 7;
    // Slots 0-5 drive position x, y, z and rotation x, y, z; this one drives
    // all three scale components together.
    static constexpr int kScaleSlot = 6;

    SceneObject();
    ~SceneObject();

    // The quad (a, b, c, d) as the triangles (a, b, d) and (b, c, d).
    void appendQuad(int32_t a, int32_t b, int32_t c, int32_t d);
    void computeSmoothNormals();
    std::unique_ptr<SceneObject> cloneGeometry() const;
    void appendGeometry(SceneObject& other);  // offsets other's own triangles too
    void release();

    // Runs the operations on this object, filling its geometry lists.
    void build();
    PackedGeometry packedGeometry() const;
    void animate(float t);

    uint8_t id = 0;
    uint8_t flags = 0;
    uint8_t auxKind = 0;
    uint8_t auxCode = 0;
    float auxA = 0.0f;
    float auxB = 0.0f;
    Vec3 auxVector{0, 0, 0};
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // radians about x, y, z
    Vec3 scale{1, 1, 1};
    std::unique_ptr<AnimTrack> tracks[kTrackSlots];

    int32_t positionBuffer = 0;
    int32_t normalBuffer = 0;
    int32_t texCoordBuffer0 = 0;
    int32_t texCoordBuffer1 = 0;
    int32_t indexBuffer = 0;

    PtrArray<Quad> quads;
    PtrArray<Operation> operations;
    PtrArray<IndexList> vertexFaces;
    PtrArray<Triangle> faces{kGeometryCapacity};
    PtrArray<TexCoord> texCoords{kGeometryCapacity};
    PtrArray<Vec3> vertices{kGeometryCapacity};
    PtrArray<Vec3> normals{kGeometryCapacity};
    PtrArray<Vec3> faceNormals{kGeometryCapacity};

    uint8_t materialId = 0;
};
