#include "render/renderer_core.h"

#include <algorithm>

#include "base/console_text.h"

namespace {

// The float nearest 1/255: colour bytes become channel values through it.
constexpr float kByteToUnit = 0.003921569f;

float channel(uint32_t colour, int shift) { return float((colour >> shift) & 0xFF) * kByteToUnit; }

// The billboards' corners, expanded for each draw: scratch that every
// renderer of the process shares (each draws on the thread that holds its
// context, one at a time). Zero-filled at start, not made by the constructor.
float billboardVertices[RendererCore::kBillboardAreaBytes / sizeof(float)];
float billboardTexCoords[RendererCore::kBillboardAreaBytes / sizeof(float)];

}  // namespace

void RendererCore::chooseBufferMode(bool clientMemory) {
    if (clientMemory) {
        bufferMode = kClientMemory;
        nextArrayHandle = 1;
        nextIndexHandle = 1;
        // Handle 0 means "no buffer": its record keeps positions equal to handles.
        arrayBuffers.append(BufferRecord{nullptr, 0, kNullRecordBytes});
        indexBuffers.append(BufferRecord{nullptr, 0, kNullRecordBytes});
    }
    bindBuffer(BufferKind::Vertex, 0);
    bindBuffer(BufferKind::Index, 0);
}

int32_t RendererCore::createBuffer(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) {
    if (bufferMode == kBufferObjects) {
        const int32_t handle = createBufferObject(kind, data, sizeBytes, usage);
        consoleText("iniBuffer, returning handle %d\n", int(handle));
        return handle;
    }
    if (kind != BufferKind::Vertex && kind != BufferKind::Index) return 0;
    const bool vertex = kind == BufferKind::Vertex;
    int32_t& nextHandle = vertex ? nextArrayHandle : nextIndexHandle;
    const int32_t handle = (vertex ? arrayBuffers : indexBuffers).appendCopy(data, sizeBytes, nextHandle++);
    bindBuffer(kind, 0);
    return handle;
}

void RendererCore::bindBuffer(BufferKind kind, int32_t handle) {
    if (bufferMode == kBufferObjects) bindBufferObject(kind, handle);
    if (kind == BufferKind::Vertex) boundArrayBuffer = handle;
    if (kind == BufferKind::Index) boundIndexBuffer = handle;
}

RendererCore::ArrayAddress RendererCore::boundAddress(BufferKind kind, intptr_t offset) const {
    const bool vertex = kind == BufferKind::Vertex;
    const int32_t handle = vertex ? boundArrayBuffer : boundIndexBuffer;
    if (handle == 0) return {true, true, offset, 0};
    if (bufferMode == kBufferObjects) return {true, false, offset, handle};
    const BufferRecord* record = (vertex ? arrayBuffers : indexBuffers).record(handle);
    if (record == nullptr) return {false, false, 0, 0};
    return {true, true, reinterpret_cast<intptr_t>(record->data.get()) + offset, handle};
}

void RendererCore::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    viewportWidth = width;
    viewportHeight = height;
    applyViewport(x, y, width, height);
}

void RendererCore::setClearColour(uint32_t colour) {
    applyClearColour(channel(colour, 0), channel(colour, 8), channel(colour, 16), channel(colour, 24));
}

void RendererCore::setIndexArray(intptr_t offset, int32_t count, DataType type) {
    indexAddress = boundAddress(BufferKind::Index, offset);
    indexType = type;
    indexCount = indexAddress.found ? count : 0;
}

// `extra` is part of the interface and means nothing to a renderer.
void RendererCore::setBillboardSource(const float* points, BillboardKind kind, int32_t skip, int32_t /*extra*/) {
    billboardPoints = points;
    billboardKind = kind;
    billboardSkip = skip;
}

void RendererCore::drawBillboards(int32_t count) {
    float m[16];
    modelview(m);
    if (billboardSkip != 0 || billboardKind != BillboardKind::PointTriples) return;
    // The scratch areas hold 21,845 points; more would write past them.
    count = std::clamp(count, 0, kMaxBillboards);

    // The camera's right and up axes in the current object coordinates.
    const double right[3] = {m[0], m[4], m[8]};
    const double up[3] = {m[1], m[5], m[9]};
    const double s = billboardHalfSize;
    static constexpr double kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float kCornerTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float* vertex = billboardVertices;
    float* texCoord = billboardTexCoords;
    for (int32_t i = 0; i < count; ++i) {
        const float* centre = billboardPoints + 3 * i;
        for (int corner = 0; corner < 4; ++corner) {
            const double r = kCornerSigns[corner][0];
            const double u = kCornerSigns[corner][1];
            for (int axis = 0; axis < 3; ++axis) *vertex++ = float(centre[axis] + (r * right[axis] + u * up[axis]) * s);
            *texCoord++ = kCornerTexCoords[corner][0];
            *texCoord++ = kCornerTexCoords[corner][1];
        }
    }

    bindBuffer(BufferKind::Vertex, 0);
    setVertexArray(reinterpret_cast<intptr_t>(billboardVertices), 3, DataType::Float, 0);
    setTexCoordArray(reinterpret_cast<intptr_t>(billboardTexCoords), 2, DataType::Float, 0);
    drawQuads(count);
}
