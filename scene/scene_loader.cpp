/*
 * Turns the scene data bytes into a Scene by walking the top-level chunks. Each chunk is an id
 * byte and a 16-bit little-endian length followed by a body, and its id selects texture, view,
 * object or material parsing. Textures and objects contain nested layer, operation and animation
 * records with the same head, which are stepped over by their announced lengths. Each parse sees
 * only its own record's bytes. A head or field that passes its bounds is reported to stderr, marks
 * the problems stopped and ends the load, keeping the chunks already appended. An operation record
 * with an unknown type is skipped and counted instead.
 */
#include "scene/scene_loader.h"

#include <cstdarg>
#include <cstdio>
#include <span>

#include "base/console_text.h"
#include "scene_model/anim_track.h"
#include "base/byte_reader.h"

namespace {

using Bytes = std::span<const uint8_t>;

// Every chunk and nested record starts with uint8 id, uint16 body length.
constexpr int32_t kHeadBytes = 3;
// The fixed part of a texture body; layer records start right after these bytes.
constexpr int32_t kTextureFieldBytes = 6;  // id/layer-count word, width, height
// The fixed part of a layer body; its operation records follow it.
constexpr int32_t kLayerFieldBytes = 2;    // header byte, operation count
// Object flag bit: when set, an aux block of kind, code, two floats and, for kind 0, a vector
// follows the flags.
constexpr uint8_t kAuxBlockFlag = 0x01;
constexpr uint8_t kAuxVectorKind = 0;
// View status bit: when set, the view carries a float value and a 32-bit colour. When clear, both
// keep their defaults.
constexpr uint8_t kViewValuesBit = 0x02;

// Top-level chunk ids; any other id is logged and stepped over by its length.
enum ChunkId : uint8_t { kHeaderChunk = 0, kTextureChunk = 1, kViewChunk = 2, kObjectChunk = 3, kMaterialChunk = 4 };

// A kind of record: what the console calls it once its head is read, and
// what the diagnostics call it and the bytes it must fit in.
struct RecordKind {
    // The kinds differ only in the texts the console and the diagnostics print.
    const char* foundLine;
    const char* name;
    const char* container;
};

constexpr RecordKind kChunk{"found chunk", "chunk", "the data"};
constexpr RecordKind kLayer{"found texture subchunk", "texture layer", "its texture chunk"};
constexpr RecordKind kOperationRecord{"Found operation", "operation record", "its layer or object"};
constexpr RecordKind kAnimationRecord{"found animation subchunk", "animation record", "its object chunk"};

struct Record {
    // The head points into the whole data, so diagnostics can report its offset. The body is the
    // length-bounded span after the head.
    const uint8_t* head = nullptr;
    uint8_t id = 0;
    Bytes body;
};

// One walk over the scene data. Every parse gets the bytes of its own record
// and nothing more; a parse that finds its record cut short reports it and
// returns false, which ends the load with the chunk in hand left out.
class Loader {
public:
    // data_ is the start of the whole data and is used only to turn pointers into offsets for
    // diagnostics.
    Loader(const OperationRegistry& registry, const uint8_t* data, SceneLoadProblems& problems)
        : registry_(registry), data_(data), problems_(problems) {}

    // Reads the head at `at` of `region` and prints its console line. False
    // when the head or the body it announces passes the end of `region`.
    bool openRecord(Bytes region, int32_t at, const RecordKind& kind, Record& record) {
        // Example: a 10-byte region read at 8 leaves 2 bytes, less than a head, so loading stops.
        const int32_t left = int32_t(region.size()) - at;
        if (left < kHeadBytes) {
            return stop("%s head at offset %d runs past the end of %s (%d bytes left, a head takes %d)", kind.name,
                        offsetOf(region.data() + at), kind.container, left, kHeadBytes);
        }
        const uint8_t* head = region.data() + at;
        // The low byte comes first: bytes 0x34 0x12 give 0x1234.
        const int32_t length = head[1] | head[2] << 8;
        consoleText("%s with ID %d and length %d\n", kind.foundLine, head[0], length);
        // The body must fit in what follows the head: with 10 bytes left, the length may be at
        // most 7.
        if (length > left - kHeadBytes) {
            return stop("%s at offset %d has length %d, which runs past the end of %s (%d bytes left)", kind.name,
                        offsetOf(head), length, kind.container, left - kHeadBytes);
        }
        record = {head, head[0], region.subspan(size_t(at + kHeadBytes), size_t(length))};
        return true;
    }

    // Returns false only when a parse stops the load. An unknown id still returns true, so its
    // chunk is skipped by its length.
    bool chunk(Scene& scene, const Record& chunk) {
        switch (chunk.id) {
            case kHeaderChunk:
                // A header chunk leaves an empty text and is then read as a
                // texture too, as the loader always did with id 0.
                scene.header.emplace();
                return texture(scene, chunk);
            case kTextureChunk:
                return texture(scene, chunk);
            case kViewChunk:
                return view(scene, chunk);
            case kObjectChunk:
                return object(scene, chunk);
            case kMaterialChunk:
                return material(scene, chunk);
            default:
                consoleText("Not a texture chunk!!!\n");
                return true;
        }
    }

private:
    bool texture(Scene& scene, const Record& chunk) {
        ByteReader reader(chunk.body.data(), int32_t(chunk.body.size()));
        // The first word packs the id into its low 11 bits and the layer count into its top 5
        // bits: 0x1803 gives id 3 and 3 layers.
        const uint16_t word = reader.readU16(true, 0);
        const uint16_t width = reader.readU16(true, 0);
        const uint16_t height = reader.readU16(true, 0);
        // One overrun check covers all three reads.
        if (reader.overrun()) return cutShort("texture chunk", chunk);
        const int32_t layerCount = word >> 11;
        // One call per block of lines: the same text, and less code.
        consoleText("Found a texture:\nid: %d\nn : %d\nw : %d\nh : %d\n", word & 0x7FF, layerCount, width, height);

        auto texture = std::make_unique<TextureDef>();
        texture->width = width;
        texture->height = height;
        texture->id = word & 0x7FF;
        // Layers begin after the fixed fields, and each one is stepped over by its head plus its
        // body length.
        int32_t at = kTextureFieldBytes;
        for (int32_t i = 0; i < layerCount; ++i) {
            Record record;
            if (!openRecord(chunk.body, at, kLayer, record)) return false;
            if (int32_t(record.body.size()) < kLayerFieldBytes) return cutShort(kLayer.name, record);
            auto layer = std::make_unique<TextureLayer>();
            layer->blendMode = record.body[0] >> 5;  // bits 0-4 hold the layer's position; unused
            int32_t end = 0;
            // The layer's second byte is its operation count. The returned end goes unused,
            // because the layer's own length already steps past its operations.
            if (!operationList(record.body.subspan(kLayerFieldBytes), record.body[1], layer->operations, end)) {
                return false;
            }
            texture->layers.append(std::move(layer));
            at += kHeadBytes + int32_t(record.body.size());
        }
        scene.textures.append(std::move(texture));
        return true;
    }

    bool material(Scene& scene, const Record& chunk) {
        ByteReader reader(chunk.body.data(), int32_t(chunk.body.size()));
        auto material = std::make_unique<Material>();
        material->id = reader.readByte(true, 0);
        material->status = reader.readByte(true, 0);
        // Each optional field is read with its status bit as the condition and its default beside
        // it. Status 0x12, for example, reads a colour and a texture1 byte but no texture2 byte.
        material->colour = reader.readU32(material->status & Material::kHasColour, Material::kDefaultColour);
        material->texture1 = reader.readByte(material->status & Material::kHasTexture1, Material::kNoTexture);
        material->texture2 = reader.readByte(material->status & Material::kHasTexture2, Material::kNoTexture);
        if (reader.overrun()) return cutShort("material chunk", chunk);
        consoleText("loaded material:\nid:\t%d\nstatus:\t%d\ncolor:\t%x\ntexture1:\t%d\ntexture2:\t%d\n", material->id,
                    material->status, material->colour, material->texture1, material->texture2);
        scene.materials.append(std::move(material));
        return true;
    }

    bool view(Scene& scene, const Record& chunk) {
        ByteReader reader(chunk.body.data(), int32_t(chunk.body.size()));
        auto view = std::make_unique<View>();
        view->id = reader.readByte(true, 0);
        view->status = reader.readByte(true, 0);
        // Both view values depend on the same status bit.
        view->viewValue = reader.readFloat(view->status & kViewValuesBit, 0.0f);
        view->viewColour = reader.readU32(view->status & kViewValuesBit, View::kDefaultColour);
        const uint8_t count = reader.readByte(true, 0);
        // The loop also stops at the first overrun, and the chunk is then rejected as cut short.
        for (int32_t i = 0; i < count && !reader.overrun(); ++i) view->objectIndices.append(reader.readByte(true, 0));
        if (reader.overrun()) return cutShort("view chunk", chunk);
        scene.views.append(std::move(view));
        return true;
    }

    bool object(Scene& scene, const Record& chunk) {
        consoleText("loading object\n");
        auto object = std::make_unique<SceneObject>();
        ByteReader reader(chunk.body.data(), int32_t(chunk.body.size()));
        object->id = reader.readByte(true, 0);
        object->flags = reader.readByte(true, 0);
        if (object->flags & kAuxBlockFlag) {
            object->auxKind = reader.readByte(true, 0);
            object->auxCode = reader.readByte(true, 0);
            object->auxA = reader.readFloat(true, 0.0f);
            object->auxB = reader.readFloat(true, 0.0f);
            // The vector is present only when the aux kind is 0.
            if (object->auxKind == kAuxVectorKind) object->auxVector = reader.readVec3(true, {0, 0, 0});
        }
        const uint8_t operationCount = reader.readByte(true, 0);
        if (reader.overrun()) return cutShort("object chunk", chunk);
        consoleText("numops: %d\nbytes read in object: %d\n", operationCount, reader.position());

        // The operation records are stepped over by their heads; a fresh
        // reader takes up after the last of them.
        int32_t end = 0;
        // Operation records start where the fixed fields ended. end comes back as their total
        // size, so the tail fields begin at position plus end.
        if (!operationList(chunk.body.subspan(size_t(reader.position())), operationCount, object->operations, end)) {
            return false;
        }
        const Bytes tail = chunk.body.subspan(size_t(reader.position() + end));
        ByteReader tailReader(tail.data(), int32_t(tail.size()));
        object->materialId = tailReader.readByte(true, 0);
        object->position = tailReader.readVec3(true, {0, 0, 0});
        object->rotation = tailReader.readVec3(true, {0, 0, 0});
        // An object whose fields are all present has its scale read like the others; the reader's
        // stated default for scale is 1, not 0.
        object->scale = tailReader.readVec3(true, {1, 1, 1});
        const uint8_t animationStatus = tailReader.readByte(true, 0);
        if (tailReader.overrun()) return cutShort("object chunk", chunk);
        consoleText("animstatus: %d\n", animationStatus);

        int32_t at = tailReader.position();
        // Bit n of the animation status means a record for track slot n follows, in slot order; a
        // clear bit leaves that slot empty.
        for (int slot = 0; slot < SceneObject::kTrackSlots; ++slot) {
            if (!(animationStatus & (1 << slot))) continue;
            Record record;
            if (!openRecord(tail, at, kAnimationRecord, record)) return false;
            object->tracks[slot] = AnimTrack::parse(record.body.data(), int32_t(record.body.size()));
            // A null track from AnimTrack::parse is treated as a cut-short record.
            if (!object->tracks[slot]) return cutShort(kAnimationRecord.name, record);
            at += kHeadBytes + int32_t(record.body.size());
        }
        scene.objects.append(std::move(object));
        return true;
    }

    // Reads `count` operation records from the start of `region` into
    // `operations`; `end` is where the last of them ends.
    bool operationList(Bytes region, int32_t count, PtrArray<Operation>& operations, int32_t& end) {
        end = 0;
        for (int32_t i = 0; i < count; ++i) {
            consoleText("Loading operation %d\n", i);
            Record record;
            if (!openRecord(region, end, kOperationRecord, record)) return false;
            // The type and presence bytes come before any parameter.
            if (record.body.size() < 2) return cutShort(kOperationRecord.name, record);
            std::unique_ptr<Operation> operation =
                createOperation(registry_, record.body.data(), int32_t(record.body.size()));
            if (operation) {
                operations.append(std::move(operation));
                consoleText("added operation\n");
            } else {
                // The record's length already covers it, so an unknown type loses only that one
                // operation.
                report("operation record at offset %d has type %d, which no operation has; skipped",
                       offsetOf(record.head), record.body[0]);
                ++problems_.skippedOperations;
            }
            // The next record starts after this one's head and body; after the loop, end is the
            // total size of all the records.
            end += kHeadBytes + int32_t(record.body.size());
        }
        return true;
    }

    bool cutShort(const char* name, const Record& record) {
        return stop("%s at offset %d ends before its fields do (length %d)", name, offsetOf(record.head),
                    int32_t(record.body.size()));
    }

    // Always returns false, so a parse can return stop(...) directly. It sets stopped so that
    // loadScene's caller can tell the load ended early.
    [[gnu::format(printf, 2, 3)]] bool stop(const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        vreport(format, args, "; loading stopped");
        va_end(args);
        problems_.stopped = true;
        return false;
    }

    [[gnu::format(printf, 2, 3)]] void report(const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        vreport(format, args, "");
        va_end(args);
    }

    // Diagnostics go to stderr; stdout is flushed first so that they land
    // after the log lines that led to them.
    static void vreport(const char* format, std::va_list args, const char* suffix) {
        // Flushing stdout first makes each diagnostic appear after the console lines that led to
        // it.
        std::fflush(stdout);
        std::fprintf(stderr, "scene data: ");
        std::vfprintf(stderr, format, args);
        std::fprintf(stderr, "%s\n", suffix);
    }

    // Every pointer passed here lies inside the data, so the offset counts from its first byte.
    int32_t offsetOf(const uint8_t* p) const { return int32_t(p - data_); }

    const OperationRegistry& registry_;
    const uint8_t* data_;
    SceneLoadProblems& problems_;
};

}  // namespace

std::unique_ptr<Scene> loadScene(const OperationRegistry& registry, const uint8_t* data, int32_t total,
                                 SceneLoadProblems* problems) {
    SceneLoadProblems ignored;
    // problems may be null, in which case a local struct takes the reports. The struct is reset
    // first, so no counts carry over from an earlier load.
    SceneLoadProblems& found = problems ? *problems : ignored;
    found = {};
    auto scene = std::make_unique<Scene>();
    // Null data or a non-positive size gives an empty scene with no diagnostics.
    if (!data || total <= 0) return scene;

    Loader loader(registry, data, found);
    const Bytes all(data, size_t(total));
    int32_t sum = 0;
    // The walk ends at the end of the data or at the first failing record; chunks parsed before
    // that point stay in the scene.
    while (sum < total) {
        Record chunk;
        if (!loader.openRecord(all, sum, kChunk, chunk)) break;
        if (!loader.chunk(*scene, chunk)) break;
        sum += kHeadBytes + int32_t(chunk.body.size());
    }
    return scene;
}
