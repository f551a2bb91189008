#include "scene_model/scene_object.h"

#include <algorithm>
#include <vector>

#include "render/renderer.h"
#include "scene_model/anim_track.h"
#include "scene_model/operation.h"

namespace {

constexpr int32_t kVertexBuffer = 0;
constexpr int32_t kIndexBuffer = 1;
constexpr int32_t kStaticUsage = 0;

int32_t upload(Renderer& r, int32_t kind, const std::vector<float>& values) {
    return r.createBuffer(kind, values.data(), int32_t(values.size() * sizeof(float)), kStaticUsage);
}

}  // namespace

SceneObject::SceneObject() = default;
SceneObject::~SceneObject() = default;

void SceneObject::build() {
    for (const auto& operation : operations) {
        operation->target = this;
        operation->apply();
    }

    const int32_t vertexCount = vertices.count();
    const int32_t faceCount = faces.count();
    std::vector<float> positionArray(size_t(vertexCount) * 3);
    std::vector<float> normalArray(size_t(vertexCount) * 3);
    std::vector<float> texCoordArray(size_t(vertexCount) * 2);
    std::vector<int32_t> indexArray(size_t(faceCount) * 3);

    // Normals and texture coordinates are written only as far as both their
    // list and the vertex count go; a mesh that leaves some out (Box adds no
    // texture coordinates) gets zeros there instead of a write outside the
    // arrays.
    const int32_t normalCount = std::min(vertexCount, normals.count());
    const int32_t texCoordCount = std::min(vertexCount, texCoords.count());
    for (int32_t v = 0; v < vertexCount; ++v) {
        const Vec3& p = *vertices[v];
        positionArray[size_t(v) * 3 + 0] = p.x;
        positionArray[size_t(v) * 3 + 1] = p.y;
        positionArray[size_t(v) * 3 + 2] = p.z;
    }
    for (int32_t v = 0; v < normalCount; ++v) {
        const Vec3& n = *normals[v];
        normalArray[size_t(v) * 3 + 0] = n.x;
        normalArray[size_t(v) * 3 + 1] = n.y;
        normalArray[size_t(v) * 3 + 2] = n.z;
    }
    for (int32_t t = 0; t < texCoordCount; ++t) {
        texCoordArray[size_t(t) * 2 + 0] = texCoords[t]->u;
        texCoordArray[size_t(t) * 2 + 1] = texCoords[t]->v;
    }
    for (int32_t f = 0; f < faceCount; ++f) {
        indexArray[size_t(f) * 3 + 0] = faces[f]->a;
        indexArray[size_t(f) * 3 + 1] = faces[f]->b;
        indexArray[size_t(f) * 3 + 2] = faces[f]->c;
    }

    // Headless tools build the geometry with no renderer to upload it to.
    Renderer* r = renderer();
    if (!r) return;
    // Both texture units get the same coordinates, each from its own buffer.
    positionBuffer = upload(*r, kVertexBuffer, positionArray);
    normalBuffer = upload(*r, kVertexBuffer, normalArray);
    texCoordBuffer0 = upload(*r, kVertexBuffer, texCoordArray);
    texCoordBuffer1 = upload(*r, kVertexBuffer, texCoordArray);
    indexBuffer = r->createBuffer(kIndexBuffer, indexArray.data(), int32_t(indexArray.size() * sizeof(int32_t)),
                                  kStaticUsage);
}

void SceneObject::animate(float t) {
    float* const slotFields[] = {&position.x, &position.y, &position.z, &rotation.x, &rotation.y, &rotation.z};
    for (int slot = 0; slot < kScaleSlot; ++slot) {
        if (tracks[slot]) *slotFields[slot] = tracks[slot]->evaluate(t);
    }
    if (tracks[kScaleSlot]) {
        const float s = tracks[kScaleSlot]->evaluate(t);
        scale = {s, s, s};
    }
}
