// The geometry operations that the mesh operations share: quads as triangles,
// smooth normals, cloning and appending geometry, releasing a temporary.
#include <algorithm>
#include <memory>
#include <vector>

#include "scene_model/scene_object.h"

void SceneObject::appendQuad(int32_t a, int32_t b, int32_t c, int32_t d) {
    faces.emplace(Triangle{a, b, d});
    faces.emplace(Triangle{b, c, d});
}

void SceneObject::computeSmoothNormals() {
    const int32_t vertexCount = vertices.count();
    // A triangle naming one vertex twice counts it twice, so each list is
    // sized to the corners that will be appended to it.
    std::vector<int32_t> corners(size_t(vertexCount), 0);
    for (const auto& f : faces) {
        ++corners[size_t(f->a)];
        ++corners[size_t(f->b)];
        ++corners[size_t(f->c)];
    }
    for (int32_t v = 0; v < vertexCount; ++v) vertexFaces.emplace(corners[size_t(v)]);

    for (int32_t j = 0; j < faces.count(); ++j) {
        const Triangle& f = *faces[j];
        for (int32_t corner : {f.a, f.b, f.c}) {
            IndexList& list = *vertexFaces[corner];
            list.items[size_t(list.count++)] = j;
        }
        const Vec3 e1 = vertices[f.b]->subtract(*vertices[f.a]);
        const Vec3 e2 = vertices[f.c]->subtract(*vertices[f.a]);
        if (Vec3* n = faceNormals.emplace(e1.cross(e2))) n->normalise();
    }

    // A vertex that no face uses, or whose faces cancel, keeps a zero normal:
    // normalise leaves a zero sum at zero.
    for (int32_t v = 0; v < vertexCount; ++v) {
        Vec3 sum;
        const IndexList& list = *vertexFaces[v];
        for (int32_t i = 0; i < list.count; ++i) sum.addInPlace(*faceNormals[list.items[size_t(i)]]);
        normals.emplace(sum.normalise());
    }
}

std::unique_ptr<SceneObject> SceneObject::cloneGeometry() const {
    auto clone = std::make_unique<SceneObject>();
    for (const auto& f : faces) clone->faces.emplace(*f);
    // After a Box there are fewer texture coordinates than vertices: copy
    // what each list has instead of reading past its end.
    for (int32_t i = 0; i < vertices.count(); ++i) {
        clone->vertices.emplace(*vertices[i]);
        if (i < normals.count()) clone->normals.emplace(*normals[i]);
        if (i < texCoords.count()) clone->texCoords.emplace(*texCoords[i]);
    }
    return clone;
}

void SceneObject::appendGeometry(SceneObject& other) {
    const int32_t base = vertices.count();
    // Vertices beyond the list's capacity are dropped; a triangle that would
    // name one of them is dropped too, so every face stays drawable.
    const int32_t vertexCountAfter = std::min(vertices.capacity(), base + other.vertices.count());
    for (const auto& f : other.faces) {
        f->a += base;
        f->b += base;
        f->c += base;
        if (std::max({f->a, f->b, f->c}) < vertexCountAfter) faces.emplace(*f);
    }
    for (const auto& v : other.vertices) vertices.emplace(*v);
    for (const auto& n : other.normals) normals.emplace(*n);
    for (const auto& t : other.texCoords) texCoords.emplace(*t);
}

void SceneObject::release() {
    quads.release();
    operations.release();
    vertexFaces.release();
    faces.release();
    texCoords.release();
    vertices.release();
    normals.release();
    faceNormals.release();
}
