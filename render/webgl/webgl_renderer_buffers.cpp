// Buffers, vertex arrays and draw calls. Buffer objects hold the geometry the
// scene uploads; data given as memory (client-memory mode, or an address
// while handle 0 is bound) is copied into stream buffers before each draw,
// since WebGL draws from buffers only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "render/webgl/webgl_renderer.h"


using webgl::ArraySource;
using webgl::FixedFunctionState;
using webgl::fixedFunctionState;

namespace {

// Byte size of one index. Batch offsets and the streamed index upload multiply index counts by it:
// a batch starting at index 300 begins 1200 bytes in.
constexpr int32_t kIndexBytes = 4;  // batches step through 32-bit indices
// Indexed by the BufferUsage value, so 0, 1 and 2 give static, dynamic and stream;
// createBufferObject checks that range before indexing.
constexpr GLenum kBufferUsages[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW};
// WebGL has no double attributes; the data type table's double stays
// undrawable (and says so once).
constexpr GLenum kAttributeTypes[] = {GL_FLOAT, GL_NONE, GL_INT, GL_SHORT, GL_UNSIGNED_INT};

// Bytes per component for the types kAttributeTypes yields: 2 for GL_SHORT and 4 for float, int
// and unsigned int. prepareDraw uses it to size streamed arrays.
int32_t typeBytes(GLenum type) { return type == GL_SHORT ? 2 : 4; }

}  // namespace

// Makes a GL buffer name for every call but gives it storage only for a vertex or index kind with
// a usage from 0 to 2; the name is returned either way. A negative size uploads zero bytes. The
// target is unbound again afterwards, so this call changes no GL binding that other code relies
// on.
int32_t WebGLRenderer::createBufferObject(BufferKind kind, const void* data, int32_t sizeBytes, BufferUsage usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    if ((kind == BufferKind::Vertex || kind == BufferKind::Index) && int32_t(usage) >= 0 && int32_t(usage) < 3) {
        const GLenum target = kind == BufferKind::Vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
        glBindBuffer(target, name);
        glBufferData(target, std::max(sizeBytes, 0), data, kBufferUsages[int32_t(usage)]);
        glBindBuffer(target, 0);
        // Only an index buffer with bytes gets a shadow. An empty one has no entry, so indexData
        // returns null for it.
        if (kind == BufferKind::Index && sizeBytes > 0) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            indexShadows[name].assign(bytes, bytes + sizeBytes);
        }
    }
    return int32_t(name);
}

void WebGLRenderer::setArray(webgl::Attribute attribute, intptr_t offset, int32_t components, DataType type,
                             int32_t stride) {
    ArraySource& source = fixedFunctionState().arrays[attribute];
    // The source is reset first, so a rejected type leaves the attribute disabled rather than
    // pointing at an earlier source.
    source = ArraySource{};
    if (int32_t(type) < 0 || int32_t(type) >= int32_t(std::size(kAttributeTypes)) || type == DataType::Double) {
        // Function-level static, so the message prints once per process, whichever attribute hits
        // it first.
        static bool reported = false;
        if (!reported) std::fprintf(stderr, "WebGL draws no double or unknown vertex data: that array is off\n");
        reported = true;
        return;
    }
    source.components = components;
    source.type = kAttributeTypes[int32_t(type)];
    source.stride = stride;
    // boundAddress yields either a memory address or a buffer handle with the offset into that
    // buffer; the branch stores whichever one it is.
    const ArrayAddress bound = boundAddress(BufferKind::Vertex, offset);
    if (bound.memory) {
        source.memory = reinterpret_cast<const uint8_t*>(bound.address);
    } else {
        source.buffer = GLuint(bound.handle);
        source.offset = bound.address;
    }
    // When found is false the source is described but stays disabled, so prepareDraw switches that
    // attribute off.
    source.enabled = bound.found;
}

void WebGLRenderer::setVertexArray(intptr_t offset, int32_t components, DataType type, int32_t stride) {
    setArray(webgl::kPosition, offset, components, type, stride);
}

// Normals are always read as three components, whatever count the caller passes.
void WebGLRenderer::setNormalArray(intptr_t offset, int32_t /*components*/, DataType type, int32_t stride) {
    setArray(webgl::kNormal, offset, 3, type, stride);
}

void WebGLRenderer::setTexCoordArray(intptr_t offset, int32_t components, DataType type, int32_t stride) {
    // The attribute written depends on the state's clientActiveUnit, so the caller chooses the
    // unit before this call.
    const int32_t unit = fixedFunctionState().clientActiveUnit;
    // Units past the drawn two keep no arrays: nothing would read them.
    if (unit >= webgl::kDrawnTextureUnits) return;
    setArray(webgl::Attribute(webgl::kTexCoord0 + unit), offset, components, type, stride);
}

const uint8_t* WebGLRenderer::indexMemory() const {
    return indexAddress.memory ? reinterpret_cast<const uint8_t*>(indexAddress.address) : nullptr;
}

// For memory indices this returns the address itself. For a buffer it points into the shadow copy
// at the bound byte offset, or returns null when the handle has no shadow or the offset lies
// outside it. For example, 24 shadow bytes at offset 12 gives a pointer to the fourth index.
const uint32_t* WebGLRenderer::indexData() const {
    if (indexMemory() != nullptr) return reinterpret_cast<const uint32_t*>(indexMemory());
    auto shadow = indexShadows.find(GLuint(indexAddress.handle));
    if (shadow == indexShadows.end()) return nullptr;
    const intptr_t at = indexAddress.address;
    if (at < 0 || size_t(at) >= shadow->second.size()) return nullptr;
    return reinterpret_cast<const uint32_t*>(shadow->second.data() + at);
}

int32_t WebGLRenderer::vertexCountOf(const uint32_t* indices, int32_t count) const {
    if (indices == nullptr || count <= 0) return 0;
    if (indexMemory() == nullptr) {
        // Only what the buffer holds can be read.
        const auto& shadow = indexShadows.at(GLuint(indexAddress.handle));
        // Counts the whole indices between the pointer and the shadow's end. With 24 shadow bytes
        // and indices at byte 12, available is 3, so a count of 10 reads only 3.
        const auto available = int32_t((shadow.data() + shadow.size() - reinterpret_cast<const uint8_t*>(indices)) /
                                       kIndexBytes);
        count = std::min(count, available);
    }
    uint32_t highest = 0;
    for (int32_t i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
    // Vertices 0 through the highest index are streamed, so indices {0, 5, 2} give 6.
    return int32_t(highest) + 1;
}

void WebGLRenderer::prepareDraw(int32_t vertexCount) {
    FixedFunctionState& state = fixedFunctionState();
    // Every attribute is visited on each draw, so an array switched off since the last draw is
    // also disabled in GL.
    for (GLuint attribute = 0; attribute < webgl::kAttributeCount; ++attribute) {
        const ArraySource& source = state.arrays[attribute];
        if (!source.enabled) {
            glDisableVertexAttribArray(attribute);
            continue;
        }
        if (source.memory != nullptr) {
            const int32_t elementBytes = source.components * typeBytes(source.type);
            const int32_t step = source.stride != 0 ? source.stride : elementBytes;
            // The streamed size ends exactly at the last vertex. Three floats with stride 0 give a
            // step of 12, so 4 vertices need 12*3+12 = 48 bytes; zero vertices upload nothing.
            const int32_t bytes = vertexCount > 0 ? step * (vertexCount - 1) + elementBytes : 0;
            glBindBuffer(GL_ARRAY_BUFFER, streamBuffers[attribute]);
            glBufferData(GL_ARRAY_BUFFER, bytes, source.memory, GL_STREAM_DRAW);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, source.buffer);
        }
        // A streamed array begins at the start of its own stream buffer, so its offset is 0; a
        // buffer array uses its stored offset.
        const void* offset = reinterpret_cast<const void*>(source.memory != nullptr ? 0 : source.offset);
        // Integer data reaches the shader as floats, unscaled, as the
        // desktop's glVertexPointer takes it.
        glVertexAttribPointer(attribute, source.components, source.type, GL_FALSE, source.stride, offset);
        glEnableVertexAttribArray(attribute);
    }
    // Clamping is passed per drawn unit, and is true only when that unit is enabled and its
    // texture is in clampedTextures.
    bool clampToBorder[webgl::kDrawnTextureUnits];
    for (int unit = 0; unit < webgl::kDrawnTextureUnits; ++unit) {
        const webgl::TextureUnitState& u = state.units[unit];
        clampToBorder[unit] = u.enabled && clampedTextures.count(u.texture) != 0;
    }
    program.apply(state, clampToBorder);
}

void WebGLRenderer::drawTriangles(int32_t vertexCount) {
    prepareDraw(vertexCount);
    // prepareDraw streamed vertices 0 to vertexCount-1, which is the range this draw reads.
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void WebGLRenderer::drawIndexedTriangles() {
    // Only 32-bit indices are drawn, as on the desktop.
    if (indexType != DataType::UnsignedInt) return;
    const FixedFunctionState& state = fixedFunctionState();
    // The indices are scanned only when some enabled array streams from memory. Buffer-backed
    // arrays need no vertex count, so prepareDraw gets 0 otherwise.
    const bool streamsVertices = std::any_of(std::begin(state.arrays), std::end(state.arrays),
                                             [](const ArraySource& a) { return a.enabled && a.memory != nullptr; });
    prepareDraw(streamsVertices ? vertexCountOf(indexData(), indexCount) : 0);

    intptr_t base = 0;
    // Memory indices are uploaded to the stream index buffer and drawn from its start. Buffer
    // indices are drawn from their own buffer, and base carries the stored byte offset.
    if (const uint8_t* memory = indexMemory()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, std::max(indexCount, 0) * kIndexBytes, memory, GL_STREAM_DRAW);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(indexAddress.handle));
        base = indexAddress.address;
    }
    // Each batch's byte offset is base plus first times 4: base 8 and first 100 give 408. Empty
    // batches issue no draw.
    forEachIndexBatch([&](int32_t first, int32_t count) {
        if (count > 0)
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(base + intptr_t(first) * kIndexBytes));
    });
}

void WebGLRenderer::modelview(float m[16]) {
    // The top of the modelview stack is its last element; its 16 floats are copied into m.
    const Matrix4& current = fixedFunctionState().modelview.back();
    std::copy(current.m.begin(), current.m.end(), m);
}

// WebGL has no quads: each becomes the two triangles the desktop splits it
// into, (0, 1, 2) and (0, 2, 3).
void WebGLRenderer::drawQuads(int32_t count) {
    // Each quad streams 4 vertices.
    prepareDraw(4 * count);
    // The index buffer covering kMaxBillboards quads is built on first use and then kept. Quad q
    // uses vertices 4q to 4q+3, so quad 2 yields 8, 9, 10, 8, 10, 11.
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
    // Bound again on every call, because other draws rebind the element buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIndexBuffer);
    // Six indices per quad, read from the start of the shared buffer.
    glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_INT, nullptr);
}
