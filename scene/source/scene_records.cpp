/*
 * Converts scene bytes into a model of typed chunks and back again, byte for byte. decodeScene
 * walks the top-level records (an id byte, a little-endian 16-bit length, then the body) with the
 * In cursor. decodeChunk runs the decoder for the record's id and keeps the typed result only if
 * encoding it again reproduces the body exactly; otherwise the chunk stays a RawChunk. Bytes after
 * the last whole record become RawBytes. Each encoder builds its body in a local buffer through
 * Out, and appendRecord then puts the head in front, so nested records are finished before their
 * parent. Nothing reaches the caller's buffer unless the whole record fits.
 */
#include "scene/source/scene_records.h"

#include <algorithm>

namespace {

// Appends little-endian fields.
class Out {
public:
    // Out keeps a reference, so the buffer it was given must outlive it.
    explicit Out(SceneBytes& bytes) : bytes_(bytes) {}

    void byte(uint8_t v) { bytes_.push_back(v); }
    // Writes the low byte first: 0x1234 becomes 34 12.
    void u16(uint16_t v) {
        byte(uint8_t(v));
        byte(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(uint8_t(v >> (8 * i)));
    }
    void vec3(const Vec3Bits& v) {
        for (FloatBits f : v) u32(f);
    }
    void append(const SceneBytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

private:
    SceneBytes& bytes_;
};

// A record: head with `tag` and the body's length, then the body.
bool appendRecord(uint8_t tag, const SceneBytes& body, SceneBytes& out, const char* what, std::string& problem) {
    // The length is checked before the uint16 cast below, so a body longer than 65535 bytes fails
    // instead of getting a wrapped length. Nothing is appended on failure.
    if (body.size() > size_t(kMaxRecordBody)) {
        problem = std::string(what) + " takes " + std::to_string(body.size()) + " bytes; a record holds at most " +
                  std::to_string(kMaxRecordBody);
        return false;
    }
    Out o(out);
    o.byte(tag);
    o.u16(uint16_t(body.size()));
    o.append(body);
    return true;
}

// Body is type, presence, then the parameter bytes. With three parameter bytes the record is tag,
// 05 00, type, presence and the three bytes: six bytes after the head, eight in all.
bool encodeOperation(const OperationRecord& record, SceneBytes& out, std::string& problem) {
    SceneBytes body;
    body.push_back(record.type);
    body.push_back(record.presence);
    body.insert(body.end(), record.parameters.begin(), record.parameters.end());
    return appendRecord(record.tag, body, out, "an operation", problem);
}

bool encodeOperations(const std::vector<OperationRecord>& operations, SceneBytes& out, std::string& problem) {
    // The caller has already written the list's count byte as a uint8 cast. This check makes a
    // wrapped count fail, and the caller's local body is then dropped.
    if (operations.size() > 255) {
        problem = std::to_string(operations.size()) + " operations in one list; its count byte holds at most 255";
        return false;
    }
    for (const OperationRecord& op : operations) {
        if (!encodeOperation(op, out, problem)) return false;
    }
    return true;
}

bool encodeLayer(const LayerRecord& layer, SceneBytes& out, std::string& problem) {
    SceneBytes body;
    // Layer body: header byte, operation count, the operation records, then the layer's tail.
    body.push_back(layer.header);
    body.push_back(uint8_t(layer.operations.size()));
    if (!encodeOperations(layer.operations, body, problem)) return false;
    body.insert(body.end(), layer.tail.begin(), layer.tail.end());
    return appendRecord(layer.tag, body, out, "a layer", problem);
}

bool encodeTexture(const TextureChunk& texture, SceneBytes& out, std::string& problem) {
    // The layer count and the id share one 16-bit word, so both are bounded before packing. For
    // example, id 5 with 3 layers gives 5 | 3 << 11 = 0x1805, written as 05 18.
    if (texture.layers.size() > size_t(kMaxLayers)) {
        problem = std::to_string(texture.layers.size()) + " layers in one texture; it holds at most " +
                  std::to_string(kMaxLayers);
        return false;
    }
    if (texture.id > kMaxTextureId) {
        problem = "texture id " + std::to_string(texture.id) + " is above " + std::to_string(kMaxTextureId);
        return false;
    }
    SceneBytes body;
    Out o(body);
    o.u16(uint16_t(texture.id | texture.layers.size() << 11));
    o.u16(texture.width);
    o.u16(texture.height);
    for (const LayerRecord& layer : texture.layers) {
        if (!encodeLayer(layer, body, problem)) return false;
    }
    o.append(texture.tail);
    return appendRecord(texture.tag, body, out, "a texture", problem);
}

bool encodeMaterial(const MaterialChunk& material, SceneBytes& out, std::string& problem) {
    SceneBytes body;
    Out o(body);
    o.byte(material.id);
    o.byte(material.status);
    // The optional fields follow the status byte in the fixed order colour, texture1, texture2.
    // decodeMaterial reads them in the same order, which the byte-for-byte check in decodeChunk
    // relies on.
    if (material.status & MaterialChunk::kHasColour) o.u32(material.colour);
    if (material.status & MaterialChunk::kHasTexture1) o.byte(material.texture1);
    if (material.status & MaterialChunk::kHasTexture2) o.byte(material.texture2);
    o.append(material.tail);
    return appendRecord(kMaterialTag, body, out, "a material", problem);
}

bool encodeView(const ViewChunk& view, SceneBytes& out, std::string& problem) {
    if (view.objects.size() > 255) {
        problem = std::to_string(view.objects.size()) + " objects in one view; its count byte holds at most 255";
        return false;
    }
    SceneBytes body;
    Out o(body);
    o.byte(view.id);
    o.byte(view.status);
    // One status bit covers both value and colour, so they are stored together or not at all.
    if (view.status & ViewChunk::kHasValues) {
        o.u32(view.value);
        o.u32(view.colour);
    }
    // The objects are plain index bytes after a count byte, not records.
    o.byte(uint8_t(view.objects.size()));
    o.append(view.objects);
    o.append(view.tail);
    return appendRecord(kViewTag, body, out, "a view", problem);
}

bool encodeAnimation(const AnimationRecord& track, SceneBytes& out, std::string& problem) {
    SceneBytes body;
    Out o(body);
    o.byte(track.type);
    // Only valueCount() values are written: 2 for linear, 4 for sine, none for any other type. For
    // other types, all body bytes after the type byte live in `tail`.
    for (int i = 0; i < track.valueCount(); ++i) o.u32(track.values[size_t(i)]);
    o.append(track.tail);
    return appendRecord(track.tag, body, out, "an animation track", problem);
}

bool encodeObject(const ObjectChunk& object, SceneBytes& out, std::string& problem) {
    SceneBytes body;
    Out o(body);
    o.byte(object.id);
    o.byte(object.flags);
    // The aux block comes before the operations, and the vector is present only for
    // kAuxVectorKind.
    if (object.flags & ObjectChunk::kHasAux) {
        o.byte(object.auxKind);
        o.byte(object.auxCode);
        o.u32(object.auxA);
        o.u32(object.auxB);
        if (object.auxKind == ObjectChunk::kAuxVectorKind) o.vec3(object.auxVector);
    }
    o.byte(uint8_t(object.operations.size()));
    if (!encodeOperations(object.operations, body, problem)) return false;
    o.byte(object.material);
    o.vec3(object.position);
    o.vec3(object.rotation);
    o.vec3(object.scale);
    // The status byte has bit k set for each filled slot, plus 0x80 from animationSpare. Track
    // records then follow in slot order, as the loop in decodeObject expects.
    o.byte(object.animationStatus());
    for (const auto& track : object.tracks) {
        if (track && !encodeAnimation(*track, body, problem)) return false;
    }
    o.append(object.tail);
    return appendRecord(kObjectTag, body, out, "an object", problem);
}

// A cursor over one record's bytes that says when a field passes its end.
class In {
public:
    // The span does not own its bytes. Every read checks left() first, so a short body makes the
    // read return false.
    explicit In(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool byte(uint8_t& v) {
        if (left() < 1) return false;
        v = bytes_[at_++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        // Little-endian: bytes 05 18 read as 0x1805.
        v = uint16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        for (size_t i = 0; i < 4; ++i) v |= uint32_t(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return true;
    }
    bool vec3(Vec3Bits& v) { return u32(v[0]) && u32(v[1]) && u32(v[2]); }

    // A nested record: head, then a body that fits in what is left.
    bool record(uint8_t& tag, std::span<const uint8_t>& body) {
        uint16_t length = 0;
        // The length is checked against what remains of this span, so a nested record cannot reach
        // past its parent's body. On false the cursor may have moved part way, and callers then
        // give up on the whole chunk.
        if (!byte(tag) || !u16(length) || left() < length) return false;
        body = bytes_.subspan(at_, length);
        at_ += length;
        return true;
    }

    // Takes everything after the cursor and consumes it. This is how bytes that no decoder
    // interprets end up in a `tail` and survive encoding.
    SceneBytes rest() {
        SceneBytes tail(bytes_.begin() + std::ptrdiff_t(at_), bytes_.end());
        at_ = bytes_.size();
        return tail;
    }
    std::span<const uint8_t> remaining() const { return bytes_.subspan(at_); }
    // Unchecked. Its one caller has already made sure `count` bytes remain.
    void skip(size_t count) { at_ += count; }
    size_t left() const { return bytes_.size() - at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// `count` operation records from the start of `in`, as the loader steps
// through them: each head must fit and each body hold type and presence.
bool decodeOperations(In& in, int count, std::vector<OperationRecord>& operations) {
    // Reads from the caller's cursor. For an object, the object's next fields continue after the
    // last operation. For a layer, the cursor covers only that layer's body.
    for (int i = 0; i < count; ++i) {
        OperationRecord op;
        std::span<const uint8_t> body;
        // A body shorter than type plus presence fails, and the enclosing chunk then stays raw.
        if (!in.record(op.tag, body) || body.size() < 2) return false;
        op.type = body[0];
        op.presence = body[1];
        op.parameters.assign(body.begin() + 2, body.end());
        operations.push_back(std::move(op));
    }
    return true;
}

bool decodeTexture(uint8_t tag, std::span<const uint8_t> body, TextureChunk& texture) {
    In in(body);
    uint16_t word = 0;
    texture.tag = tag;
    if (!in.u16(word) || !in.u16(texture.width) || !in.u16(texture.height)) return false;
    // The low 11 bits are the id and the top 5 bits the layer count: 0x1805 gives id 5 with 3
    // layers.
    texture.id = word & kMaxTextureId;
    for (int i = 0; i < word >> 11; ++i) {
        LayerRecord layer;
        std::span<const uint8_t> layerBody;
        if (!in.record(layer.tag, layerBody) || layerBody.size() < 2) return false;
        layer.header = layerBody[0];
        // A separate cursor from byte 2 of the layer body, so whatever follows the operations
        // becomes the layer's tail rather than the texture's.
        In ops(layerBody.subspan(2));
        if (!decodeOperations(ops, layerBody[1], layer.operations)) return false;
        layer.tail = ops.rest();
        texture.layers.push_back(std::move(layer));
    }
    texture.tail = in.rest();
    return true;
}

bool decodeMaterial(std::span<const uint8_t> body, MaterialChunk& material) {
    In in(body);
    if (!in.byte(material.id) || !in.byte(material.status)) return false;
    if ((material.status & MaterialChunk::kHasColour) && !in.u32(material.colour)) return false;
    if ((material.status & MaterialChunk::kHasTexture1) && !in.byte(material.texture1)) return false;
    if ((material.status & MaterialChunk::kHasTexture2) && !in.byte(material.texture2)) return false;
    material.tail = in.rest();
    return true;
}

bool decodeView(std::span<const uint8_t> body, ViewChunk& view) {
    In in(body);
    uint8_t count = 0;
    if (!in.byte(view.id) || !in.byte(view.status)) return false;
    if ((view.status & ViewChunk::kHasValues) && !(in.u32(view.value) && in.u32(view.colour))) return false;
    // The count is checked against the remaining bytes before the unchecked first() and skip()
    // below.
    if (!in.byte(count) || in.left() < count) return false;
    const auto objects = in.remaining().first(count);
    view.objects.assign(objects.begin(), objects.end());
    in.skip(count);
    view.tail = in.rest();
    return true;
}

bool decodeAnimation(uint8_t tag, std::span<const uint8_t> body, AnimationRecord& track) {
    In in(body);
    track.tag = tag;
    if (!in.byte(track.type)) return false;
    for (int i = 0; i < track.valueCount(); ++i) {
        if (!in.u32(track.values[size_t(i)])) return false;
    }
    track.tail = in.rest();
    return true;
}

bool decodeObject(std::span<const uint8_t> body, ObjectChunk& object) {
    In in(body);
    if (!in.byte(object.id) || !in.byte(object.flags)) return false;
    if (object.flags & ObjectChunk::kHasAux) {
        if (!in.byte(object.auxKind) || !in.byte(object.auxCode) || !in.u32(object.auxA) || !in.u32(object.auxB)) {
            return false;
        }
        if (object.auxKind == ObjectChunk::kAuxVectorKind && !in.vec3(object.auxVector)) return false;
    }
    uint8_t count = 0;
    if (!in.byte(count) || !decodeOperations(in, count, object.operations)) return false;
    uint8_t status = 0;
    if (!in.byte(object.material) || !in.vec3(object.position) || !in.vec3(object.rotation) || !in.vec3(object.scale) ||
        !in.byte(status)) {
        return false;
    }
    // One track record follows for each set bit among bits 0-6, in ascending slot order. For
    // example, status 0x05 reads a track for slot 0, then one for slot 2.
    for (int slot = 0; slot < kTrackSlots; ++slot) {
        if (!(status & (1 << slot))) continue;
        AnimationRecord track;
        uint8_t tag = 0;
        std::span<const uint8_t> trackBody;
        // The track body gets its own cursor, so its extra bytes become the track's tail and not
        // the object's.
        if (!in.record(tag, trackBody) || !decodeAnimation(tag, trackBody, track)) return false;
        object.tracks[size_t(slot)] = std::move(track);
    }
    // Bits 0-6 are rebuilt from which slots hold a track; keeping bit 0x80 here lets
    // animationStatus reproduce all eight bits.
    object.animationSpare = status & ObjectChunk::kAnimationSpareBit;
    object.tail = in.rest();
    return true;
}

// The chunk as records when they say all its bytes; otherwise raw.
SceneBlock decodeChunk(uint8_t tag, std::span<const uint8_t> body) {
    // Starts raw and is replaced only when a decoder succeeds.
    SceneBlock block = RawChunk{tag, SceneBytes(body.begin(), body.end())};
    bool decoded = false;
    switch (tag) {
        // Id 0 has the texture layout. The decoder stores the tag, so encoding writes 0 back.
        case kHeaderTag:
        case kTextureTag: {
            TextureChunk texture;
            decoded = decodeTexture(tag, body, texture);
            if (decoded) block = std::move(texture);
            break;
        }
        case kViewTag: {
            ViewChunk view;
            decoded = decodeView(body, view);
            if (decoded) block = std::move(view);
            break;
        }
        case kObjectTag: {
            ObjectChunk object;
            decoded = decodeObject(body, object);
            if (decoded) block = std::move(object);
            break;
        }
        case kMaterialTag: {
            MaterialChunk material;
            decoded = decodeMaterial(body, material);
            if (decoded) block = std::move(material);
            break;
        }
        default:
            break;
    }
    if (decoded) {
        // Each decoder keeps every byte; this makes sure of it.
        SceneBytes again;
        std::string problem;
        // The re-encoded block includes its 3-byte head, so the size must be 3 plus the body size,
        // and the body must match byte for byte after the head. Any mismatch falls back to the raw
        // chunk.
        const bool same = encodeBlock(block, again, problem) &&
                          again.size() == size_t(kRecordHeadBytes) + body.size() &&
                          std::equal(body.begin(), body.end(), again.begin() + kRecordHeadBytes);
        if (!same) block = RawChunk{tag, SceneBytes(body.begin(), body.end())};
    }
    return block;
}

}  // namespace

// For example, tracks in slots 0 and 6 with animationSpare set give 0x01 | 0x40 | 0x80 = 0xC1.
uint8_t ObjectChunk::animationStatus() const {
    uint8_t status = animationSpare ? kAnimationSpareBit : 0;
    for (int slot = 0; slot < kTrackSlots; ++slot) {
        if (tracks[size_t(slot)]) status |= uint8_t(1 << slot);
    }
    return status;
}

SceneModel decodeScene(std::span<const uint8_t> bytes) {
    SceneModel model;
    In in(bytes);
    while (in.left() > 0) {
        // The position before the head is kept, so on failure the unread bytes, a partial head
        // included, are stored as they stand.
        const std::span<const uint8_t> rest = in.remaining();
        uint8_t tag = 0;
        std::span<const uint8_t> body;
        // Fails when fewer than 3 bytes remain or the length runs past the end. For example, a
        // trailing 02 00 becomes one RawBytes block.
        if (!in.record(tag, body)) {
            model.blocks.push_back(RawBytes{SceneBytes(rest.begin(), rest.end())});
            break;
        }
        model.blocks.push_back(decodeChunk(tag, body));
    }
    return model;
}

// Dispatch on the variant's alternative. Only RawBytes is appended without a head.
bool encodeBlock(const SceneBlock& block, SceneBytes& out, std::string& problem) {
    if (const auto* texture = std::get_if<TextureChunk>(&block)) return encodeTexture(*texture, out, problem);
    if (const auto* material = std::get_if<MaterialChunk>(&block)) return encodeMaterial(*material, out, problem);
    if (const auto* object = std::get_if<ObjectChunk>(&block)) return encodeObject(*object, out, problem);
    if (const auto* view = std::get_if<ViewChunk>(&block)) return encodeView(*view, out, problem);
    if (const auto* chunk = std::get_if<RawChunk>(&block))
        return appendRecord(chunk->tag, chunk->body, out, "a chunk", problem);
    // The five checks above cover every other alternative, so this get always finds RawBytes.
    const SceneBytes& raw = std::get<RawBytes>(block).bytes;
    out.insert(out.end(), raw.begin(), raw.end());
    return true;
}

// Stops at the first block that does not fit. `out` then already holds the earlier blocks' bytes.
bool encodeScene(const SceneModel& model, SceneBytes& out, std::string& problem) {
    for (const SceneBlock& block : model.blocks) {
        if (!encodeBlock(block, out, problem)) return false;
    }
    return true;
}

// Head, type, presence and the parameters.
int64_t recordBytes(const OperationRecord& record) { return kRecordHeadBytes + 2 + int64_t(record.parameters.size()); }

// Head, header and count bytes, each operation record, then the tail.
int64_t recordBytes(const LayerRecord& record) {
    int64_t total = kRecordHeadBytes + 2 + int64_t(record.tail.size());
    for (const OperationRecord& op : record.operations) total += recordBytes(op);
    return total;
}

// A sine track with an empty tail takes 3 + 1 + 16 = 20 bytes.
int64_t recordBytes(const AnimationRecord& record) {
    return kRecordHeadBytes + 1 + 4 * record.valueCount() + int64_t(record.tail.size());
}

// Measures by encoding and ignores failure. Each encoder appends to `out` only once its whole
// record fits, so a block that does not fit counts as 0 bytes.
int64_t blockBytes(const SceneBlock& block) {
    SceneBytes bytes;
    std::string problem;
    encodeBlock(block, bytes, problem);
    return int64_t(bytes.size());
}
