/*
 * Turns a scene object's state into what drawing uses: build runs each operation in list order on
 * this object, packedGeometry flattens the geometry lists into the renderer's flat arrays, and
 * animate overwrites the transform from whichever tracks are set.
 */
#include "scene_model/scene_object.h"

#include <algorithm>

#include "scene_model/anim_track.h"
#include "scene_model/operation.h"

// Defined here, where anim_track.h is included, because destroying the unique_ptr<AnimTrack>
// members needs AnimTrack's complete type.
SceneObject::SceneObject() = default;
SceneObject::~SceneObject() = default;

void SceneObject::build() {
    for (const auto& operation : operations) {
        // Set before apply, so each operation builds on the geometry the earlier ones left in this
        // object.
        operation->target = this;
        operation->apply();
    }
}

PackedGeometry SceneObject::packedGeometry() const {
    const int32_t vertexCount = vertices.count();
    const int32_t faceCount = faces.count();
    PackedGeometry packed;
    // Three floats per vertex for positions and normals, two for texture coordinates, three
    // indices per face: 100 vertices and 50 faces give 300, 300, 200 and 150 entries.
    packed.positions.resize(size_t(vertexCount) * 3);
    packed.normals.resize(size_t(vertexCount) * 3);
    packed.texCoords.resize(size_t(vertexCount) * 2);
    packed.indices.resize(size_t(faceCount) * 3);

    // Normals and texture coordinates are written only as far as both their
    // list and the vertex count go; a mesh that leaves some out (Box adds no
    // texture coordinates) gets zeros there instead of a write outside the
    // arrays.
    const int32_t normalCount = std::min(vertexCount, normals.count());
    const int32_t texCoordCount = std::min(vertexCount, texCoords.count());
    for (int32_t v = 0; v < vertexCount; ++v) {
        const Vec3& p = *vertices[v];
        packed.positions[size_t(v) * 3 + 0] = p.x;
        packed.positions[size_t(v) * 3 + 1] = p.y;
        packed.positions[size_t(v) * 3 + 2] = p.z;
    }
    for (int32_t v = 0; v < normalCount; ++v) {
        const Vec3& n = *normals[v];
        packed.normals[size_t(v) * 3 + 0] = n.x;
        packed.normals[size_t(v) * 3 + 1] = n.y;
        packed.normals[size_t(v) * 3 + 2] = n.z;
    }
    for (int32_t t = 0; t < texCoordCount; ++t) {
        packed.texCoords[size_t(t) * 2 + 0] = texCoords[t]->u;
        packed.texCoords[size_t(t) * 2 + 1] = texCoords[t]->v;
    }
    for (int32_t f = 0; f < faceCount; ++f) {
        packed.indices[size_t(f) * 3 + 0] = faces[f]->a;
        packed.indices[size_t(f) * 3 + 1] = faces[f]->b;
        packed.indices[size_t(f) * 3 + 2] = faces[f]->c;
    }
    return packed;
}

void SceneObject::animate(float t) {
    float* const slotFields[] = {&position.x, &position.y, &position.z, &rotation.x, &rotation.y, &rotation.z};
    for (int slot = 0; slot < kScaleSlot; ++slot) {
        if (tracks[slot]) *slotFields[slot] = tracks[slot]->evaluate(t);
    }
    // One evaluation feeds all three components, so this track keeps scale uniform; any empty slot
    // leaves its field as it was.
    if (tracks[kScaleSlot]) {
        const float s = tracks[kScaleSlot]->evaluate(t);
        scale = {s, s, s};
    }
}
