/*
 * Renders a decoded scene model, and an optional camera timeline, as scene source text. A Writer
 * builds one string: a comment line giving the model's encoded size, then each block through the
 * writeBlock overload that std::visit picks, then the timeline. Every field of the model appears
 * in the text, but values at their defaults are left out (zero position, unit scale, a layer,
 * operation or track tag of 0 or 1, empty tails), and status bits the text has no name for are
 * shown as `spare`. Operation parameters are split into named fields by findOperation's table when
 * the bytes suffice, and otherwise written as raw bytes. With options.sizes, record lines end with
 * a comment giving their encoded size.
 */
#include "scene/source/scene_writer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "scene/source/operation_table.h"
#include "scene/source/source_text.h"

// Indexed by a layer header's bits 5-7. Modes 4-7 have no name and are written as numbers.
const char* const kBlendModeNames[4] = {"replace", "add", "subtract", "multiply"};
// Entry k names the track in slot k, the one that status bit 1 << k marks.
const char* const kTrackSlotNames[kTrackSlots] = {"positionX", "positionY", "positionZ", "rotationX",
                                                  "rotationY", "rotationZ", "scale"};

namespace {

constexpr size_t kBytesPerLine = 16;

std::string hex8(uint32_t value) {
    char buffer[16];
    // At least two hex digits: 5 becomes 0x05.
    std::snprintf(buffer, sizeof buffer, "0x%02x", unsigned(value));
    return buffer;
}

std::string colour(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", unsigned(value));
    return buffer;
}

std::string vec3(const Vec3Bits& v) { return formatFloat(v[0]) + " " + formatFloat(v[1]) + " " + formatFloat(v[2]); }

// Little-endian. The caller must make sure four bytes remain.
uint32_t u32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes as two-digit hexadecimal words, `kBytesPerLine` to a line; lines
// after the first start with `indent`.
std::string byteList(const SceneBytes& bytes, const std::string& indent) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // With 20 bytes, the first line holds 16 words, then comes a line break and `indent`, then
        // the last 4.
        if (i > 0) out += (i % kBytesPerLine == 0) ? "\n" + indent : " ";
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
        out += buffer;
    }
    return out;
}

std::string sizeNote(int64_t bytes) { return "  # " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

// `p` points at this parameter's bytes inside op.parameters; writeOperation has already checked
// that they all fit.
std::string parameterValue(const OperationParameter& parameter, const uint8_t* p) {
    using Read = OperationParameter::Read;
    using Shown = OperationParameter::Shown;
    switch (parameter.read) {
        case Read::kByte:
        case Read::kByteVerbose:
            // Signed parameters read byte 0xff as -1, others as 255.
            return std::to_string(parameter.shown == Shown::kSigned ? int(int8_t(p[0])) : int(p[0]));
        case Read::kU32:
        case Read::kU32Quiet: {
            const uint32_t value = u32At(p);
            if (parameter.shown == Shown::kColour) return colour(value);
            if (parameter.shown == Shown::kSigned) return std::to_string(int32_t(value));
            return std::to_string(value);
        }
        case Read::kFloat:
            return formatFloat(u32At(p));
        case Read::kVec3:
            return vec3({u32At(p), u32At(p + 4), u32At(p + 8)});
    }
    return "";
}

class Writer {
public:
    explicit Writer(const SceneWriteOptions& options) : options_(options) {}

    std::string write(const SceneModel& model, const std::optional<Timeline>& timeline) {
        SceneBytes bytes;
        std::string problem;
        // Encoded only to count bytes for the first line. A failure is ignored, so the count then
        // covers only the blocks before the one that failed.
        encodeScene(model, bytes, problem);
        out_ = "# Scene source of " + std::to_string(bytes.size()) +
               " bytes of scene data; `vorn scene bytes` compiles it back to them.\n";
        const char* lastKind = nullptr;
        for (const SceneBlock& block : model.blocks) {
            // A blank line between blocks, except between one-line blocks of
            // the same kind (materials, views).
            const char* kind = std::holds_alternative<MaterialChunk>(block) ? "material"
                               : std::holds_alternative<ViewChunk>(block)   ? "view"
                                                                            : nullptr;
            // Blocks with no kind (textures, objects, chunks) always get a blank line before them.
            if (!kind || kind != lastKind) out_ += "\n";
            lastKind = kind;
            // The size passed on is the block's encoded size, its head included.
            std::visit([&](const auto& b) { writeBlock(b, blockBytes(block)); }, block);
        }
        if (timeline) writeTimeline(*timeline);
        return out_;
    }

private:
    void line(int depth, const std::string& text) { out_ += std::string(size_t(depth) * 2, ' ') + text + "\n"; }
    std::string note(int64_t bytes) const { return options_.sizes ? sizeNote(bytes) : ""; }

    void tail(int depth, const SceneBytes& bytes) {
        // Continuation lines are indented two spaces per depth plus five, the length of "tail ".
        if (!bytes.empty()) line(depth, "tail " + byteList(bytes, std::string(size_t(depth) * 2 + 5, ' ')));
    }

    void writeBlock(const TextureChunk& texture, int64_t bytes) {
        line(0, "texture " + std::to_string(texture.id) + " {" + note(bytes));
        line(1, "size " + std::to_string(texture.width) + " " + std::to_string(texture.height));
        if (texture.tag != kTextureTag) line(1, "tag " + std::to_string(texture.tag));
        for (size_t i = 0; i < texture.layers.size(); ++i) writeLayer(texture.layers[i], int(i));
        tail(1, texture.tail);
        line(0, "}");
    }

    void writeLayer(const LayerRecord& layer, int index) {
        // The blend mode is bits 5-7. The low five bits are shown as spare only when they differ
        // from the layer's index mod 32. For example, layer 3 with header 0x43 is written as
        // subtract with no spare line.
        const int mode = layer.header >> 5;
        std::string head = "layer " + (mode < 4 ? std::string(kBlendModeNames[mode]) : std::to_string(mode)) + " {";
        const int64_t bytes = recordBytes(layer);
        // A layer with nothing beyond its defaults fits on one line, such as `layer add { }`.
        const bool empty =
            layer.operations.empty() && layer.tail.empty() && (layer.header & 31) == (index & 31) && layer.tag == 0;
        if (empty) {
            line(1, head + " }" + note(bytes));
            return;
        }
        line(1, head + note(bytes));
        if ((layer.header & 31) != (index & 31)) line(2, "spare " + std::to_string(layer.header & 31));
        if (layer.tag != 0) line(2, "tag " + std::to_string(layer.tag));
        for (const OperationRecord& op : layer.operations) writeOperation(op, 2);
        tail(2, layer.tail);
        line(1, "}");
    }

    void writeOperation(const OperationRecord& op, int depth) {
        const OperationDescription* description = findOperation(op.type);
        std::string text;
        // The parameters the presence bits name, and the bytes they need.
        size_t needed = 0;
        if (description) {
            for (size_t k = 0; k < description->parameters.size(); ++k) {
                if (op.presence & (1u << k)) needed += size_t(description->parameters[k].bytes());
            }
        }
        const std::string tagItem = op.tag != 0 ? " tag " + std::to_string(op.tag) : "";
        const std::string indent(size_t(depth) * 2 + 4, ' ');
        // The named form is used only for a known type whose bytes cover every present parameter.
        if (description && op.parameters.size() >= needed) {
            text = description->name;
            size_t at = 0;
            for (size_t k = 0; k < description->parameters.size(); ++k) {
                if (!(op.presence & (1u << k))) continue;
                const OperationParameter& parameter = description->parameters[k];
                text += std::string(" ") + parameter.name + " " + parameterValue(parameter, op.parameters.data() + at);
                at += size_t(parameter.bytes());
            }
            // Presence bits beyond the table's parameters are kept as spare, so no bit is lost.
            const uint8_t spare = op.presence & uint8_t(~description->parameterBits());
            if (spare) text += " spare " + hex8(spare);
            text += tagItem;
            // Bytes left after the named parameters are written as the tail.
            if (at < op.parameters.size()) {
                text += " tail " +
                        byteList(SceneBytes(op.parameters.begin() + std::ptrdiff_t(at), op.parameters.end()), indent);
            }
        } else {
            // An unknown type, or parameters cut short: the bytes as they are.
            text = "operation " + (description ? std::string(description->name) : std::to_string(op.type)) +
                   " presence " + hex8(op.presence) + tagItem;
            if (!op.parameters.empty()) text += " bytes " + byteList(op.parameters, indent);
        }
        line(depth, text + note(recordBytes(op)));
    }

    void writeBlock(const MaterialChunk& material, int64_t bytes) {
        std::string text = "material " + std::to_string(material.id) + " {";
        // Of the status bits, 0x01, 0x02, 0x04, 0x10 and 0x20 have names; the remaining 0xC8 are
        // shown as spare, so all eight bits appear.
        if (material.status & 0x04) text += " lit";
        if (material.status & 0x01) text += " smooth";
        if (material.status & MaterialChunk::kHasColour) text += " colour " + colour(material.colour);
        if (material.status & MaterialChunk::kHasTexture1) text += " texture1 " + std::to_string(material.texture1);
        if (material.status & MaterialChunk::kHasTexture2) text += " texture2 " + std::to_string(material.texture2);
        const uint8_t spare = material.status & 0xC8;
        if (spare) text += " spare " + hex8(spare);
        if (!material.tail.empty()) text += " tail " + byteList(material.tail, "    ");
        line(0, text + " }" + note(bytes));
    }

    void writeBlock(const ViewChunk& view, int64_t bytes) {
        std::string text = "view " + std::to_string(view.id) + " {";
        if (view.status & ViewChunk::kHasValues) {
            text += " value " + formatFloat(view.value) + " colour " + colour(view.colour);
        }
        if (!view.objects.empty()) {
            text += " objects";
            for (uint8_t index : view.objects) text += " " + std::to_string(index);
        }
        // Every status bit other than kHasValues is shown as spare.
        const uint8_t spare = view.status & uint8_t(~ViewChunk::kHasValues);
        if (spare) text += " spare " + hex8(spare);
        if (!view.tail.empty()) text += " tail " + byteList(view.tail, "    ");
        line(0, text + " }" + note(bytes));
    }

    void writeBlock(const ObjectChunk& object, int64_t bytes) {
        line(0, "object " + std::to_string(object.id) + " {" + note(bytes));
        // Every flag bit other than kHasAux is shown as spare.
        const uint8_t spare = object.flags & uint8_t(~ObjectChunk::kHasAux);
        if (spare) line(1, "spare " + hex8(spare));
        if (object.flags & ObjectChunk::kHasAux) {
            std::string aux = "aux kind " + std::to_string(object.auxKind) + " code " + std::to_string(object.auxCode) +
                              " a " + formatFloat(object.auxA) + " b " + formatFloat(object.auxB);
            if (object.auxKind == ObjectChunk::kAuxVectorKind) aux += " vector " + vec3(object.auxVector);
            line(1, aux);
        }
        for (const OperationRecord& op : object.operations) writeOperation(op, 1);
        line(1, "material " + std::to_string(object.material));
        // Compared as bits, so a -0.0 component (0x80000000) does not count as zero and is
        // written.
        const Vec3Bits zero{0, 0, 0}, one{kFloatOne, kFloatOne, kFloatOne};
        if (object.position != zero) line(1, "position " + vec3(object.position));
        if (object.rotation != zero) line(1, "rotation " + vec3(object.rotation));
        if (object.scale != one) line(1, "scale " + vec3(object.scale));
        for (int slot = 0; slot < kTrackSlots; ++slot) {
            if (object.tracks[size_t(slot)]) writeTrack(*object.tracks[size_t(slot)], slot);
        }
        if (object.animationSpare) line(1, "animationSpare");
        tail(1, object.tail);
        line(0, "}");
    }

    void writeTrack(const AnimationRecord& track, int slot) {
        static const char* const kLinearNames[] = {"rate", "offset"};
        static const char* const kSineNames[] = {"amplitude", "frequency", "phase", "offset"};
        // `slot` runs 0-6, within kTrackSlotNames.
        std::string text = std::string("animate ") + kTrackSlotNames[slot];
        const char* const* names = nullptr;
        if (track.type == AnimationRecord::kLinear) {
            text += " linear";
            names = kLinearNames;
        } else if (track.type == AnimationRecord::kSine) {
            text += " sine";
            names = kSineNames;
        } else {
            text += " type " + std::to_string(track.type);
        }
        // A value left out is 0.
        for (int i = 0; i < track.valueCount(); ++i) {
            if (track.values[size_t(i)] != 0)
                text += std::string(" ") + names[i] + " " + formatFloat(track.values[size_t(i)]);
        }
        // Tag 1 is the default and is left out.
        if (track.tag != 1) text += " tag " + std::to_string(track.tag);
        if (!track.tail.empty()) text += " tail " + byteList(track.tail, "      ");
        line(1, text + note(recordBytes(track)));
    }

    void writeBlock(const RawChunk& chunk, int64_t bytes) {
        writeBytesBlock("chunk " + std::to_string(chunk.tag), chunk.body, bytes);
    }

    void writeBlock(const RawBytes& raw, int64_t bytes) { writeBytesBlock("raw", raw.bytes, bytes); }

    void writeBytesBlock(const std::string& head, const SceneBytes& bytes, int64_t size) {
        // Up to 16 bytes fit on the head line. Longer runs go on their own lines, indented two
        // spaces.
        if (bytes.size() <= kBytesPerLine) {
            line(0, head + " {" + (bytes.empty() ? "" : " " + byteList(bytes, "")) + " }" + note(size));
            return;
        }
        line(0, head + " {" + note(size));
        line(1, byteList(bytes, "  "));
        line(0, "}");
    }

    void writeTimeline(const Timeline& timeline) {
        out_ += "\n";
        line(0, "timeline {");
        // The timeline holds plain floats. They pass through their bits so they are formatted the
        // same way as scene values.
        line(1, "end " + formatFloat(bits(timeline.end)));
        for (const CameraShot& shot : timeline.shots) {
            line(1, "shot " + formatFloat(bits(shot.start)) + " { view " + std::to_string(shot.view) + " eye " +
                        vec3(bits(shot.eye)) + " centre " + vec3(bits(shot.centre)) + " up " + vec3(bits(shot.up)) +
                        " rate " + formatFloat(bits(shot.clockRate)) + " }");
        }
        line(0, "}");
    }

    // memcpy copies the float's bits into the integer.
    static FloatBits bits(float f) {
        FloatBits b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
    static Vec3Bits bits(const Vec3& v) { return {bits(v.x), bits(v.y), bits(v.z)}; }

    // A reference: the options must outlive the Writer.
    const SceneWriteOptions& options_;
    std::string out_;
};

}  // namespace

std::string writeSceneSource(const SceneModel& model, const std::optional<Timeline>& timeline,
                             const SceneWriteOptions& options) {
    // A fresh Writer per call, so out_ starts empty.
    return Writer(options).write(model, timeline);
}

std::string writeSceneSource(std::span<const uint8_t> bytes, const std::optional<Timeline>& timeline,
                             const SceneWriteOptions& options) {
    // decodeScene does not fail: bytes it cannot read become chunk or raw blocks in the text.
    return writeSceneSource(decodeScene(bytes), timeline, options);
}
