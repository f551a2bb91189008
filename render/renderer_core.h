#pragma once

#include <cstdint>

#include "render/buffer_table.h"
#include "render/renderer.h"

// What the desktop and browser renderers share apart from their GL calls:
// the viewport size, the clear colour's conversion, the buffer mode with the
// client-memory copies and the bound handles, the index array, and the
// billboards' input and their expansion into quads. Each backend adds the
// calls of its API through the hooks below.
class RendererCore : public Renderer {
public:
    enum BufferMode : int32_t { kBufferObjects = 0, kClientMemory = 2 };

    static constexpr int32_t kBillboardAreaBytes = 1048576;
    static constexpr int32_t kBillboardVertexBytes = 48;  // four corners of 3 floats
    static constexpr int32_t kMaxBillboards = kBillboardAreaBytes / kBillboardVertexBytes;
    static constexpr int32_t kClientBatchTriangles = 8192;

    BufferMode mode() const { return bufferMode; }

    int32_t createBuffer(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) final;
    void bindBuffer(BufferKind kind, int32_t handle) final;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) final;
    int32_t getViewportWidth() final { return viewportWidth; }
    int32_t getViewportHeight() final { return viewportHeight; }
    void setClearColour(uint32_t colour) final;
    void reserved() final {}
    void setBillboardSize(float halfSize) final { billboardHalfSize = halfSize; }
    void setBillboardSource(const float* points, BillboardKind kind, int32_t skip, int32_t extra) final;
    void setIndexArray(intptr_t offset, int32_t count, DataType type) final;
    void drawBillboards(int32_t count) final;

protected:
    RendererCore() = default;
    // Chooses the buffer mode once, from the constructor of a backend.
    void chooseBufferMode(bool clientMemory);

    // Where the data of the bound buffer of a kind lies at `offset`.
    struct ArrayAddress {
        bool found = true;    // false for a handle without a record (given out after its table filled up)
        bool memory = true;   // `address` is in memory, not an offset into the buffer object `handle`
        intptr_t address = 0;
        int32_t handle = 0;
    };
    ArrayAddress boundAddress(BufferKind kind, intptr_t offset) const;
    // Calls draw(first, count) for each batch of the index array in order:
    // buffer objects take it whole, client memory in batches of
    // kClientBatchTriangles.
    template <typename Draw>
    void forEachIndexBatch(Draw draw) const;

    // The index array as setIndexArray left it; the count is 0 when the bound
    // handle had no data.
    ArrayAddress indexAddress;
    DataType indexType = DataType::UnsignedInt;
    int32_t indexCount = 0;

    virtual int32_t createBufferObject(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) = 0;
    virtual void bindBufferObject(BufferKind kind, int32_t handle) = 0;
    virtual void applyViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void applyClearColour(float red, float green, float blue, float alpha) = 0;
    // The current modelview matrix, column-major.
    virtual void modelview(float m[16]) = 0;
    // Draws `count` quads from the vertex and texture-coordinate arrays set
    // to the expanded corners.
    virtual void drawQuads(int32_t count) = 0;

private:
    BufferMode bufferMode = kBufferObjects;
    BufferTable arrayBuffers;
    BufferTable indexBuffers;
    int32_t boundArrayBuffer = 0;
    int32_t boundIndexBuffer = 0;
    int32_t nextArrayHandle = 0;
    int32_t nextIndexHandle = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    const float* billboardPoints = nullptr;
    BillboardKind billboardKind{};
    int32_t billboardSkip = 0;
    float billboardHalfSize = 0.0f;
};

template <typename Draw>
void RendererCore::forEachIndexBatch(Draw draw) const {
    int32_t batchIndices = bufferMode == kBufferObjects ? indexCount / 3 * 3 : 3 * kClientBatchTriangles;
    // Counts of 1 or 2 in buffer-object mode make an empty batch that would
    // never advance: they go out as one call like every other count there.
    if (batchIndices == 0) batchIndices = indexCount;
    for (int32_t drawn = 0;; drawn += batchIndices) {
        const bool last = drawn + batchIndices >= indexCount;
        draw(drawn, last ? indexCount - drawn : batchIndices);
        if (last) return;
    }
}
