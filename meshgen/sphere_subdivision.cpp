#include "meshgen/sphere_subdivision.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene_model/scene_object.h"

namespace {

// The 32-bit float nearest 0.0001, compared against differences formed in
// double.
constexpr double kMatchDistance = 9.999999747378752e-05;

bool matches(const Vec3& a, const Vec3& b) {
    return std::fabs(double(a.x) - b.x) < kMatchDistance && std::fabs(double(a.y) - b.y) < kMatchDistance &&
           std::fabs(double(a.z) - b.z) < kMatchDistance;
}

// Finds the same vertex as a scan of the whole list for the last match, in
// place of that scan (which costs faces x vertices: 10^8 tests at five
// passes). Vertices are filed in cells 1/2048 wide; a vertex that matches a
// point differs from it by less than 0.205 cell widths on every axis, so it
// lies in a cell that the point's box of +-0.25 cells touches: one or two
// cells per axis. Scaling by a power of two keeps the cell arithmetic exact.
class VertexGrid {
public:
    // `expected`: the vertex count the pass may reach. The table of cells is
    // made at least twice that, so it never fills or grows.
    VertexGrid(const PtrArray<Vec3>& vertices, int32_t expected) : vertices_(vertices) {
        while (slotMask_ + 1 < 2 * size_t(expected)) slotMask_ = slotMask_ * 2 + 1;
        slotKeys_.resize(slotMask_ + 1);
        slotHeads_.assign(slotMask_ + 1, -1);
        previousInCell_.reserve(size_t(expected));
        for (int32_t i = 0; i < vertices.count(); ++i) insert(i);
    }

    // Vertex indices must arrive in ascending order, as the list grows.
    void insert(int32_t index) {
        const Vec3& v = *vertices_[index];
        const uint64_t cellKey = key(cell(v.x), cell(v.y), cell(v.z));
        const size_t slot = find(cellKey);
        slotKeys_[slot] = cellKey;
        previousInCell_.push_back(slotHeads_[slot]);
        slotHeads_[slot] = index;
    }

    // The highest index of a matching vertex, or -1 when none matches.
    int32_t lastMatch(const Vec3& p) const {
        int32_t best = -1;
        for (int64_t cx = cell(p.x, -kMargin); cx <= cell(p.x, kMargin); ++cx)
            for (int64_t cy = cell(p.y, -kMargin); cy <= cell(p.y, kMargin); ++cy)
                for (int64_t cz = cell(p.z, -kMargin); cz <= cell(p.z, kMargin); ++cz) {
                    // A cell's chain runs from its highest index down: the
                    // first match in it is the cell's last.
                    const int32_t head = slotHeads_[find(key(cx, cy, cz))];
                    for (int32_t i = head; i > best; i = previousInCell_[size_t(i)]) {
                        if (matches(*vertices_[i], p)) {
                            best = i;
                            break;
                        }
                    }
                }
        return best;
    }

private:
    static constexpr double kCellsPerUnit = 2048.0;
    static constexpr double kMargin = 0.25;  // cells; above kMatchDistance x kCellsPerUnit

    static int64_t cell(float c, double offsetCells = 0.0) {
        return int64_t(std::floor(double(c) * kCellsPerUnit + offsetCells));
    }
    // Cells that share a key only add candidates; the exact test decides.
    static uint64_t key(int64_t x, int64_t y, int64_t z) {
        constexpr uint64_t kMask = (uint64_t(1) << 21) - 1;
        return (uint64_t(x) & kMask) | (uint64_t(y) & kMask) << 21 | (uint64_t(z) & kMask) << 42;
    }

    // The slot of `key`'s cell, or the empty slot where it would go (open
    // addressing, probing the next slot).
    size_t find(uint64_t key) const {
        size_t slot = size_t((key * 0x9E3779B97F4A7C15u) >> 32) & slotMask_;
        while (slotHeads_[slot] >= 0 && slotKeys_[slot] != key) slot = (slot + 1) & slotMask_;
        return slot;
    }

    const PtrArray<Vec3>& vertices_;
    size_t slotMask_ = 15;
    std::vector<uint64_t> slotKeys_;
    std::vector<int32_t> slotHeads_;  // each cell's highest vertex index, -1 for a free slot
    std::vector<int32_t> previousInCell_;
};

}  // namespace

void subdivisionPass(SceneObject& object) {
    PtrArray<Vec3>& vertices = object.vertices;
    const int32_t faceCount = object.faces.count();
    VertexGrid grid(vertices, vertices.count() + 3 * faceCount);
    for (int32_t t = 0; t < faceCount; ++t) {
        Triangle& face = *object.faces[t];
        const int32_t i0 = face.a, i1 = face.b, i2 = face.c;
        const Vec3 midpoints[3] = {vertices[i0]->add(*vertices[i1]).divided(2.0f),
                                   vertices[i1]->add(*vertices[i2]).divided(2.0f),
                                   vertices[i0]->add(*vertices[i2]).divided(2.0f)};
        // All three are looked up before any is appended: a midpoint never
        // matches another of the same face.
        int32_t index[3];
        for (int k = 0; k < 3; ++k) index[k] = grid.lastMatch(midpoints[k]);
        for (int k = 0; k < 3; ++k) {
            if (index[k] >= 0) continue;
            index[k] = vertices.count();
            vertices.emplace(midpoints[k]);
            grid.insert(index[k]);
        }
        const int32_t m01 = index[0], m12 = index[1], m02 = index[2];
        object.faces.emplace(Triangle{m02, m12, i2});
        object.faces.emplace(Triangle{m01, m12, m02});
        object.faces.emplace(Triangle{i0, m01, m02});
        face = {m01, i1, m12};
    }
}
