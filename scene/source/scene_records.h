#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The scene bytes as records that hold exactly what the bytes
// hold: every field the loader reads, every byte it skips (a record's tail
// after its fields, the record heads' ids, bits no one reads), floats as
// their bits. Decoding any bytes and encoding the result gives the same
// bytes back; the scene source is written from this model and compiled into
// it.

using SceneBytes = std::vector<uint8_t>;
using FloatBits = uint32_t;
using Vec3Bits = std::array<FloatBits, 3>;

constexpr FloatBits kFloatOne = 0x3F800000;
constexpr int32_t kRecordHeadBytes = 3;     // uint8 id, uint16 body length
constexpr int32_t kMaxRecordBody = 0xFFFF;  // what the uint16 length can say
constexpr int32_t kMaxLayers = 31;          // the texture word's 5 bits
constexpr int32_t kMaxTextureId = 0x7FF;    // the texture word's 11 bits
constexpr int32_t kTrackSlots = 7;

enum ChunkTag : uint8_t {
    kHeaderTag = 0,  // loads as a texture (and leaves an empty header text)
    kTextureTag = 1,
    kViewTag = 2,
    kObjectTag = 3,
    kMaterialTag = 4,
};

// An operation record, inside a layer or an object: the parameters stay
// bytes, split by the operation's table only when the source is written.
struct OperationRecord {
    uint8_t tag = 0;  // the record head's id byte
    uint8_t type = 0;
    uint8_t presence = 0;
    SceneBytes parameters;  // every byte of the body after the presence byte
};

struct LayerRecord {
    uint8_t tag = 0;
    uint8_t header = 0;  // blend mode in bits 5-7; bits 0-4 are not read
    std::vector<OperationRecord> operations;
    SceneBytes tail;  // bytes of the body after the last operation record
};

struct TextureChunk {
    uint8_t tag = kTextureTag;  // or kHeaderTag
    uint16_t id = 0;            // 0-2047
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<LayerRecord> layers;  // at most 31
    SceneBytes tail;
};

struct MaterialChunk {
    static constexpr uint8_t kHasColour = 0x02;
    static constexpr uint8_t kHasTexture1 = 0x10;
    static constexpr uint8_t kHasTexture2 = 0x20;

    uint8_t id = 0;
    uint8_t status = 0;    // which of the fields below are stored
    uint32_t colour = 0;   // with kHasColour
    uint8_t texture1 = 0;  // with kHasTexture1
    uint8_t texture2 = 0;  // with kHasTexture2
    SceneBytes tail;
};

struct ViewChunk {
    static constexpr uint8_t kHasValues = 0x02;

    uint8_t id = 0;
    uint8_t status = 0;
    FloatBits value = 0;  // with kHasValues
    uint32_t colour = 0;  // with kHasValues
    SceneBytes objects;   // positions in the scene's object list
    SceneBytes tail;
};

struct AnimationRecord {
    static constexpr uint8_t kLinear = 1;  // rate, offset
    static constexpr uint8_t kSine = 2;    // amplitude, frequency, phase, offset

    uint8_t tag = 1;
    uint8_t type = 0;
    std::array<FloatBits, 4> values{};  // the first valueCount() are stored
    SceneBytes tail;

    int valueCount() const { return type == kLinear ? 2 : type == kSine ? 4 : 0; }
};

struct ObjectChunk {
    static constexpr uint8_t kHasAux = 0x01;
    static constexpr uint8_t kAuxVectorKind = 0;
    static constexpr uint8_t kAnimationSpareBit = 0x80;

    uint8_t id = 0;
    uint8_t flags = 0;
    // The auxiliary block, with kHasAux; the vector only for kAuxVectorKind.
    uint8_t auxKind = 0;
    uint8_t auxCode = 0;
    FloatBits auxA = 0;
    FloatBits auxB = 0;
    Vec3Bits auxVector{};
    std::vector<OperationRecord> operations;
    uint8_t material = 0;
    Vec3Bits position{};
    Vec3Bits rotation{};
    Vec3Bits scale{kFloatOne, kFloatOne, kFloatOne};
    std::array<std::optional<AnimationRecord>, kTrackSlots> tracks;  // slot k: status bit 1 << k
    bool animationSpare = false;                                     // status bit 0x80, which drives nothing
    SceneBytes tail;

    uint8_t animationStatus() const;
};

// A chunk the source leaves as bytes: an unknown id, or a body the loader
// cannot read through.
struct RawChunk {
    uint8_t tag = 0;
    SceneBytes body;
};

// Bytes as they stand, with no head made for them: what follows the last
// whole chunk.
struct RawBytes {
    SceneBytes bytes;
};

using SceneBlock = std::variant<TextureChunk, MaterialChunk, ObjectChunk, ViewChunk, RawChunk, RawBytes>;

struct SceneModel {
    std::vector<SceneBlock> blocks;
};

// Never fails: what does not decode into records stays a RawChunk or RawBytes.
SceneModel decodeScene(std::span<const uint8_t> bytes);

// Appends the bytes of the model or of one block. False, with `problem` set,
// only when a count or a length does not fit its field (a model decoded from
// bytes always fits).
bool encodeScene(const SceneModel& model, SceneBytes& out, std::string& problem);
bool encodeBlock(const SceneBlock& block, SceneBytes& out, std::string& problem);

// The bytes a record takes in the scene, its head included.
int64_t recordBytes(const OperationRecord& record);
int64_t recordBytes(const LayerRecord& record);
int64_t recordBytes(const AnimationRecord& record);
int64_t blockBytes(const SceneBlock& block);
