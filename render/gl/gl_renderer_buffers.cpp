// Buffers, vertex arrays and draw calls: buffer objects when the driver has
// them, the renderer's own copies in client memory otherwise. Callers use the
// same handles and offsets in both modes.
#include <algorithm>
#include <cstring>
#include <utility>

#include "render/gl/gl_enumerant_tables.h"
#include "base/console_text.h"
#include "render/gl/gl_renderer.h"

namespace {

constexpr int32_t kIndexBytes = 4;  // batches step through 32-bit indices

}  // namespace

int32_t GLRenderer::createBuffer(int32_t kind, const void* data, int32_t sizeBytes, int32_t usage) {
    if (bufferMode == kBufferObjects) {
        const GLenum target = enumerant(kBufferTargets, kind);
        GLuint name = 0;
        entryPoints.genBuffers(1, &name);
        entryPoints.bindBuffer(target, name);
        entryPoints.bufferData(target, sizeBytes, data, enumerant(kBufferUsages, usage));
        entryPoints.bindBuffer(target, 0);
        consoleText("iniBuffer, returning handle %d\n", int(name));
        return int32_t(name);
    }

    if (kind != 0 && kind != 1) {
        return 0;
    }
    int32_t& nextHandle = kind == 0 ? nextArrayHandle : nextIndexHandle;
    const int32_t handle = (kind == 0 ? arrayBuffers : indexBuffers).appendCopy(data, sizeBytes, nextHandle++);
    bindBuffer(kind, 0);
    return handle;
}

void GLRenderer::deleteBuffer(int32_t handle) {
    if (bufferMode != kBufferObjects || handle == 0) return;
    const GLuint name = GLuint(handle);
    entryPoints.deleteBuffers(1, &name);
}

void GLRenderer::bindBuffer(int32_t kind, int32_t handle) {
    if (bufferMode == kBufferObjects) {
        entryPoints.bindBuffer(enumerant(kBufferTargets, kind), GLuint(handle));
    }
    if (kind == 0) {
        boundArrayBuffer = handle;
    } else if (kind == 1) {
        boundIndexBuffer = handle;
    }
}

bool GLRenderer::resolveOffset(const BufferTable& table, int32_t boundHandle, intptr_t offset,
                               const void*& address) const {
    if (bufferMode == kBufferObjects || boundHandle == 0) {
        address = reinterpret_cast<const void*>(offset);
        return true;
    }
    const BufferRecord* record = table.record(boundHandle);
    if (record == nullptr) {
        return false;
    }
    address = record->data.get() + offset;
    return true;
}

// A handle without a record (given out after its table filled up) has no
// data to point at: its array is switched off, so draws read nothing from it.
void GLRenderer::setVertexArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) {
    const void* address = nullptr;
    if (!resolveOffset(arrayBuffers, boundArrayBuffer, offset, address)) {
        glDisableClientState(GL_VERTEX_ARRAY);
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(components, enumerant(kDataTypes, type), stride, address);
}

void GLRenderer::setNormalArray(intptr_t offset, int32_t /*components*/, int32_t type, int32_t stride) {
    const void* address = nullptr;
    if (!resolveOffset(arrayBuffers, boundArrayBuffer, offset, address)) {
        glDisableClientState(GL_NORMAL_ARRAY);
        return;
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(enumerant(kDataTypes, type), stride, address);
}

void GLRenderer::setTexCoordArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) {
    const void* address = nullptr;
    if (!resolveOffset(arrayBuffers, boundArrayBuffer, offset, address)) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(components, enumerant(kDataTypes, type), stride, address);
}

void GLRenderer::setIndexArray(intptr_t offset, int32_t count, int32_t type) {
    const void* address = nullptr;
    const bool resolved = resolveOffset(indexBuffers, boundIndexBuffer, offset, address);
    indexOffset = address;
    indexType = enumerant(kDataTypes, type);
    indexCount = resolved ? count : 0;
}

void GLRenderer::drawIndexedTriangles() {
    int32_t batchIndices = bufferMode == kBufferObjects ? indexCount / 3 * 3 : 3 * kClientBatchTriangles;
    // Counts of 1 or 2 in buffer-object mode make an empty batch that would
    // never advance: they go out as one call like every other count there.
    if (batchIndices == 0) {
        batchIndices = indexCount;
    }
    auto position = reinterpret_cast<uintptr_t>(indexOffset);
    for (int32_t drawn = 0;; drawn += batchIndices) {
        const bool last = drawn + batchIndices >= indexCount;
        const int32_t count = last ? indexCount - drawn : batchIndices;
        drawElements(GL_TRIANGLES, count, indexType, reinterpret_cast<const void*>(position));
        if (last) {
            return;
        }
        position += uintptr_t(batchIndices) * kIndexBytes;
    }
}

void GLRenderer::setBillboardSize(float halfSize) { billboardHalfSize = halfSize; }

void GLRenderer::setBillboardSource(const float* points, int32_t kind, int32_t skip, int32_t extra) {
    billboardPoints = points;
    billboardKind = kind;
    billboardSkip = skip;
    billboardExtra = extra;
}

void GLRenderer::drawBillboards(int32_t count) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    if (billboardSkip != 0 || billboardKind != 3) {
        return;
    }
    // The scratch areas hold 21,845 points; more would write past them.
    count = std::min(count, kMaxBillboards);

    // The camera's right and up axes in the current object coordinates.
    const double right[3] = {m[0], m[4], m[8]};
    const double up[3] = {m[1], m[5], m[9]};
    const double s = billboardHalfSize;
    static constexpr double kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float kCornerTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float* vertex = billboardVertices.data();
    float* texCoord = billboardTexCoords.data();
    for (int32_t i = 0; i < count; ++i) {
        const float* centre = billboardPoints + 3 * i;
        for (int corner = 0; corner < 4; ++corner) {
            const double r = kCornerSigns[corner][0];
            const double u = kCornerSigns[corner][1];
            for (int axis = 0; axis < 3; ++axis) {
                *vertex++ = float(centre[axis] + (r * right[axis] + u * up[axis]) * s);
            }
            *texCoord++ = kCornerTexCoords[corner][0];
            *texCoord++ = kCornerTexCoords[corner][1];
        }
    }

    bindBuffer(0, 0);
    setVertexArray(reinterpret_cast<intptr_t>(billboardVertices.data()), 3, 0, 0);
    setTexCoordArray(reinterpret_cast<intptr_t>(billboardTexCoords.data()), 2, 0, 0);
    glDrawArrays(GL_QUADS, 0, 4 * count);
}
