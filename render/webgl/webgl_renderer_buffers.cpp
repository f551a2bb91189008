// Buffers, vertex arrays and draw calls. Buffer objects hold the geometry the
// scene uploads; data given as memory (client-memory mode, or an address
// while handle 0 is bound) is copied into stream buffers before each draw,
// since WebGL draws from buffers only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "render/webgl/webgl_renderer.h"

#include "base/console_text.h"

using webgl::ArraySource;
using webgl::FixedFunctionState;
using webgl::fixedFunctionState;

namespace {

constexpr int32_t kIndexBytes = 4;  // batches step through 32-bit indices
constexpr GLenum kBufferUsages[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW};
constexpr int32_t kUnsignedIntType = 4;
constexpr int32_t kDoubleType = 1;
// WebGL has no double attributes; the data type table's double stays
// undrawable (and says so once).
constexpr GLenum kAttributeTypes[] = {GL_FLOAT, GL_NONE, GL_INT, GL_SHORT, GL_UNSIGNED_INT};

int32_t typeBytes(GLenum type) { return type == GL_SHORT ? 2 : 4; }

}  // namespace

int32_t WebGLRenderer::createBuffer(int32_t kind, const void* data, int32_t sizeBytes, int32_t usage) {
    if (bufferMode == kBufferObjects) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        if ((kind == 0 || kind == 1) && usage >= 0 && usage < 3) {
            const GLenum target = kind == 0 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
            glBindBuffer(target, name);
            glBufferData(target, std::max(sizeBytes, 0), data, kBufferUsages[usage]);
            glBindBuffer(target, 0);
            if (kind == 1 && sizeBytes > 0) {
                const auto* bytes = static_cast<const uint8_t*>(data);
                indexShadows[name].assign(bytes, bytes + sizeBytes);
            }
        }
        consoleText("iniBuffer, returning handle %d\n", int(name));
        return int32_t(name);
    }

    if (kind != 0 && kind != 1) return 0;
    int32_t& nextHandle = kind == 0 ? nextArrayHandle : nextIndexHandle;
    const int32_t handle = (kind == 0 ? arrayBuffers : indexBuffers).appendCopy(data, sizeBytes, nextHandle++);
    bindBuffer(kind, 0);
    return handle;
}

void WebGLRenderer::bindBuffer(int32_t kind, int32_t handle) {
    if (kind == 0) boundArrayBuffer = handle;
    if (kind == 1) boundIndexBuffer = handle;
}

void WebGLRenderer::setArray(webgl::Attribute attribute, intptr_t offset, int32_t components, int32_t type,
                             int32_t stride) {
    ArraySource& source = fixedFunctionState().arrays[attribute];
    source = ArraySource{};
    if (type < 0 || type >= int32_t(std::size(kAttributeTypes)) || type == kDoubleType) {
        static bool reported = false;
        if (!reported) std::fprintf(stderr, "WebGL draws no double or unknown vertex data: that array is off\n");
        reported = true;
        return;
    }
    source.components = components;
    source.type = kAttributeTypes[type];
    source.stride = stride;
    if (boundArrayBuffer == 0) {
        source.memory = reinterpret_cast<const uint8_t*>(offset);
    } else if (bufferMode == kBufferObjects) {
        source.buffer = GLuint(boundArrayBuffer);
        source.offset = offset;
    } else if (const BufferRecord* record = arrayBuffers.record(boundArrayBuffer)) {
        source.memory = record->data.get() + offset;
    } else {
        // A handle given out after the table filled up has no data: the
        // array is switched off, so draws read nothing from it.
        return;
    }
    source.enabled = true;
}

void WebGLRenderer::setVertexArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) {
    setArray(webgl::kPosition, offset, components, type, stride);
}

void WebGLRenderer::setNormalArray(intptr_t offset, int32_t /*components*/, int32_t type, int32_t stride) {
    setArray(webgl::kNormal, offset, 3, type, stride);
}

void WebGLRenderer::setTexCoordArray(intptr_t offset, int32_t components, int32_t type, int32_t stride) {
    const int32_t unit = fixedFunctionState().clientActiveUnit;
    // Units past the drawn two keep no arrays: nothing would read them.
    if (unit >= webgl::kDrawnTextureUnits) return;
    setArray(webgl::Attribute(webgl::kTexCoord0 + unit), offset, components, type, stride);
}

void WebGLRenderer::setIndexArray(intptr_t offset, int32_t count, int32_t type) {
    indexBuffer = 0;
    indexMemory = nullptr;
    indexOffset = offset;
    indexCount = count;
    indexTypeDrawable = type == kUnsignedIntType;
    if (boundIndexBuffer == 0) {
        indexMemory = reinterpret_cast<const uint8_t*>(offset);
        indexOffset = 0;
    } else if (bufferMode == kBufferObjects) {
        indexBuffer = GLuint(boundIndexBuffer);
    } else if (const BufferRecord* record = indexBuffers.record(boundIndexBuffer)) {
        indexMemory = record->data.get() + offset;
        indexOffset = 0;
    } else {
        indexCount = 0;
    }
}

const uint32_t* WebGLRenderer::indexData(intptr_t byteOffset) const {
    if (indexMemory != nullptr) return reinterpret_cast<const uint32_t*>(indexMemory + byteOffset);
    auto shadow = indexShadows.find(indexBuffer);
    if (shadow == indexShadows.end()) return nullptr;
    const intptr_t at = indexOffset + byteOffset;
    if (at < 0 || size_t(at) >= shadow->second.size()) return nullptr;
    return reinterpret_cast<const uint32_t*>(shadow->second.data() + at);
}

int32_t WebGLRenderer::vertexCountOf(const uint32_t* indices, int32_t count) const {
    if (indices == nullptr || count <= 0) return 0;
    if (indexMemory == nullptr) {
        // Only what the buffer holds can be read.
        const auto& shadow = indexShadows.at(indexBuffer);
        const auto available = int32_t((shadow.data() + shadow.size() - reinterpret_cast<const uint8_t*>(indices)) /
                                       kIndexBytes);
        count = std::min(count, available);
    }
    uint32_t highest = 0;
    for (int32_t i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
    return int32_t(highest) + 1;
}

void WebGLRenderer::prepareDraw(int32_t vertexCount) {
    FixedFunctionState& state = fixedFunctionState();
    for (GLuint attribute = 0; attribute < webgl::kAttributeCount; ++attribute) {
        const ArraySource& source = state.arrays[attribute];
        if (!source.enabled) {
            glDisableVertexAttribArray(attribute);
            continue;
        }
        if (source.memory != nullptr) {
            const int32_t elementBytes = source.components * typeBytes(source.type);
            const int32_t step = source.stride != 0 ? source.stride : elementBytes;
            const int32_t bytes = vertexCount > 0 ? step * (vertexCount - 1) + elementBytes : 0;
            glBindBuffer(GL_ARRAY_BUFFER, streamBuffers[attribute]);
            glBufferData(GL_ARRAY_BUFFER, bytes, source.memory, GL_STREAM_DRAW);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, source.buffer);
        }
        const void* offset = reinterpret_cast<const void*>(source.memory != nullptr ? 0 : source.offset);
        // Integer data reaches the shader as floats, unscaled, as the
        // desktop's glVertexPointer takes it.
        glVertexAttribPointer(attribute, source.components, source.type, GL_FALSE, source.stride, offset);
        glEnableVertexAttribArray(attribute);
    }
    bool clampToBorder[webgl::kDrawnTextureUnits];
    for (int unit = 0; unit < webgl::kDrawnTextureUnits; ++unit) {
        const webgl::TextureUnitState& u = state.units[unit];
        clampToBorder[unit] = u.enabled && clampedTextures.count(u.texture) != 0;
    }
    program.apply(state, clampToBorder);
}

void WebGLRenderer::drawTriangles(int32_t vertexCount) {
    prepareDraw(vertexCount);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void WebGLRenderer::drawIndexedTriangles() {
    if (!indexTypeDrawable) return;  // only 32-bit indices are drawn, as on the desktop
    const FixedFunctionState& state = fixedFunctionState();
    const bool streamsVertices = std::any_of(std::begin(state.arrays), std::end(state.arrays),
                                             [](const ArraySource& a) { return a.enabled && a.memory != nullptr; });
    const uint32_t* indices = indexData(0);
    prepareDraw(streamsVertices ? vertexCountOf(indices, indexCount) : 0);

    intptr_t base = indexOffset;
    if (indexMemory != nullptr) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, std::max(indexCount, 0) * kIndexBytes, indexMemory, GL_STREAM_DRAW);
        base = 0;
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }

    int32_t batchIndices = bufferMode == kBufferObjects ? indexCount / 3 * 3 : 3 * kClientBatchTriangles;
    // Counts of 1 or 2 make an empty batch that would never advance: they go
    // out as one call like every other count in buffer-object mode.
    if (batchIndices == 0) batchIndices = indexCount;
    for (int32_t drawn = 0;; drawn += batchIndices) {
        const bool last = drawn + batchIndices >= indexCount;
        const int32_t count = last ? indexCount - drawn : batchIndices;
        if (count > 0)
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(base + intptr_t(drawn) * kIndexBytes));
        if (last) return;
    }
}

void WebGLRenderer::setBillboardSize(float halfSize) { billboardHalfSize = halfSize; }

void WebGLRenderer::setBillboardSource(const float* points, int32_t kind, int32_t skip, int32_t extra) {
    billboardPoints = points;
    billboardKind = kind;
    billboardSkip = skip;
    billboardExtra = extra;
}

void WebGLRenderer::drawBillboards(int32_t count) {
    const Matrix4& m = fixedFunctionState().modelview.back();
    if (billboardSkip != 0 || billboardKind != 3) return;
    // The scratch areas hold 21,845 points; more would write past them.
    count = std::clamp(count, 0, kMaxBillboards);

    // The camera's right and up axes in the current object coordinates.
    const double right[3] = {m.m[0], m.m[4], m.m[8]};
    const double up[3] = {m.m[1], m.m[5], m.m[9]};
    const double s = billboardHalfSize;
    static constexpr double kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float kCornerTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float* vertex = billboardVertices.data();
    float* texCoord = billboardTexCoords.data();
    for (int32_t i = 0; i < count; ++i) {
        const float* centre = billboardPoints + 3 * i;
        for (int corner = 0; corner < 4; ++corner) {
            for (int axis = 0; axis < 3; ++axis)
                *vertex++ = float(centre[axis] +
                                  (kCornerSigns[corner][0] * right[axis] + kCornerSigns[corner][1] * up[axis]) * s);
            *texCoord++ = kCornerTexCoords[corner][0];
            *texCoord++ = kCornerTexCoords[corner][1];
        }
    }

    bindBuffer(0, 0);
    setVertexArray(reinterpret_cast<intptr_t>(billboardVertices.data()), 3, 0, 0);
    setTexCoordArray(reinterpret_cast<intptr_t>(billboardTexCoords.data()), 2, 0, 0);
    prepareDraw(4 * count);
    // WebGL has no quads: each becomes the two triangles the desktop splits
    // it into, (0, 1, 2) and (0, 2, 3).
    if (billboardIndexBuffer == 0) {
        std::vector<uint32_t> quads(size_t(kMaxBillboards) * 6);
        for (uint32_t q = 0; q < uint32_t(kMaxBillboards); ++q) {
            const uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k) quads[q * 6 + k] = 4 * q + corners[k];
        }
        glGenBuffers(1, &billboardIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(uint32_t)), quads.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIndexBuffer);
    glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_INT, nullptr);
}
