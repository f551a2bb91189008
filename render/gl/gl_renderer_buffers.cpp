// Buffers, vertex arrays and draw calls: buffer objects when the driver has
// them, the renderer's own copies in client memory otherwise (RendererCore
// keeps those). Callers use the same handles and offsets in both modes.
#include "render/gl/gl_enumerant_tables.h"
#include "render/gl/gl_renderer.h"

namespace {

// Batch starts step by this many bytes: a client-memory batch of 8192 triangles begins 24576
// indices, or 98304 bytes, after the previous one.
constexpr int32_t kIndexBytes = 4;  // batches step through 32-bit indices

}  // namespace

// Uploads through a bind of the new name, then binds the target to 0 again. When the driver gave
// no genBuffers, the call is skipped, name stays 0, and the handle 0 means no buffer.
int32_t GLRenderer::createBufferObject(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) {
    const GLenum target = enumerant(kBufferTargets, kind);
    GLuint name = 0;
    entryPoints.genBuffers(1, &name);
    entryPoints.bindBuffer(target, name);
    entryPoints.bufferData(target, sizeBytes, data, enumerant(kBufferUsages, usage));
    entryPoints.bindBuffer(target, 0);
    return int32_t(name);
}

// Only buffer objects are deleted here; handle 0 names no buffer.
void GLRenderer::deleteBuffer(int32_t handle) {
    if (mode() != kBufferObjects || handle == 0) return;
    const GLuint name = GLuint(handle);
    entryPoints.deleteBuffers(1, &name);
}

void GLRenderer::bindBufferObject(BufferKind kind, int32_t handle) {
    entryPoints.bindBuffer(enumerant(kBufferTargets, kind), GLuint(handle));
}

// With handle 0 bound, boundAddress passes `offset` through as a memory address; in buffer-object
// mode it is an offset into the bound buffer.
bool GLRenderer::enableArray(GLenum array, intptr_t offset, const void*& address) {
    const ArrayAddress bound = boundAddress(BufferKind::Vertex, offset);
    if (!bound.found) {
        glDisableClientState(array);
        return false;
    }
    glEnableClientState(array);
    address = reinterpret_cast<const void*>(bound.address);
    return true;
}

void GLRenderer::setVertexArray(intptr_t offset, int32_t components, DataType type, int32_t stride) {
    const void* address = nullptr;
    if (enableArray(GL_VERTEX_ARRAY, offset, address))
        glVertexPointer(components, enumerant(kDataTypes, type), stride, address);
}

// glNormalPointer always takes three components, so `components` is not used.
void GLRenderer::setNormalArray(intptr_t offset, int32_t /*components*/, DataType type, int32_t stride) {
    const void* address = nullptr;
    if (enableArray(GL_NORMAL_ARRAY, offset, address)) glNormalPointer(enumerant(kDataTypes, type), stride, address);
}

void GLRenderer::setTexCoordArray(intptr_t offset, int32_t components, DataType type, int32_t stride) {
    const void* address = nullptr;
    if (enableArray(GL_TEXTURE_COORD_ARRAY, offset, address))
        glTexCoordPointer(components, enumerant(kDataTypes, type), stride, address);
}

// Example: 30000 indices in client memory go out as 24576 and then 5424; a count of 0 still makes
// one call of 0 indices.
void GLRenderer::drawIndexedTriangles() {
    const GLenum type = enumerant(kDataTypes, indexType);
    forEachIndexBatch([&](int32_t first, int32_t count) {
        drawElements(GL_TRIANGLES, count, type, reinterpret_cast<const void*>(indexAddress.address + intptr_t(first) * kIndexBytes));
    });
}

void GLRenderer::modelview(float m[16]) { glGetFloatv(GL_MODELVIEW_MATRIX, m); }

void GLRenderer::drawQuads(int32_t count) { glDrawArrays(GL_QUADS, 0, 4 * count); }
