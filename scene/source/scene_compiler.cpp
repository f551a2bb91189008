/*
 * Compiles scene source text into scene bytes. The text is tokenized, then a recursive-descent
 * Parser reads the top-level blocks into a SceneModel and an optional Timeline. Each finished
 * block is encoded at once, so a block the encoder rejects is reported at its own keyword.
 * Textures, materials, objects and views may be referred to by number or by name; each reference
 * is queued with a callback that writes into its block by index. All of them are resolved after
 * the whole file is read, so a name may be used before its declaration. Every read routine stops
 * at the first error, and only that error's message is kept.
 */
#include "scene/source/scene_compiler.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "scene/source/operation_table.h"
#include "scene/source/scene_writer.h"
#include "scene/source/source_text.h"

namespace {

using Kind = SourceToken::Kind;
using Names = std::vector<std::string_view>;

// These lists feed error messages and "did you mean" suggestions; the dispatch itself compares
// each word by hand.
const Names kBlockWords = {"texture", "material", "object", "view", "chunk", "raw", "timeline"};
const Names kTextureWords = {"size", "tag", "layer", "tail"};
const Names kLayerWords = {"spare", "tag", "tail", "operation"};
const Names kMaterialWords = {"lit", "smooth", "colour", "texture1", "texture2", "spare", "tail"};
const Names kObjectWords = {"material", "position", "rotation",       "scale", "animate",
                            "aux",      "spare",    "animationSpare", "tail",  "operation"};
const Names kViewWords = {"value", "colour", "objects", "spare", "tail"};
// A view lists object names up to its next item: no name may be one of them.
const Names& kReservedNames = kViewWords;
const Names kAuxWords = {"kind", "code", "a", "b", "vector"};
const Names kLinearWords = {"rate", "offset"};
const Names kSineWords = {"amplitude", "frequency", "phase", "offset"};
const Names kTrackWords = {"tag", "tail"};
const Names kRawOperationWords = {"presence", "bytes", "tag"};
const Names kTimelineWords = {"end", "shot"};
const Names kShotWords = {"view", "eye", "centre", "up", "rate"};
const Names kOperationItemWords = {"spare", "tag", "tail"};
constexpr uint32_t kViewColourDefault = 0x00FF00FF;  // the loader's, when the view stores none

// An exact, case-sensitive linear match.
bool contains(const Names& names, std::string_view word) {
    for (std::string_view name : names) {
        if (name == word) return true;
    }
    return false;
}

// Class names in registration order, used for suggestions and for the list shown after an unknown
// operation.
Names operationNames() {
    Names names;
    for (const OperationDescription& d : operationDescriptions()) names.push_back(d.name);
    return names;
}

// Concatenates in the given order and keeps duplicates.
Names join(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// "a, b or c"
std::string listOf(const Names& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // " or " goes only before the last name. For {"x", "y"} this gives 'x' or 'y'; a single
        // name gets no separator, and an empty list gives an empty string.
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += quoted(names[i]);
    }
    return out;
}

// Reinterprets the stored bit pattern as a float through memcpy, so the exact value read from the
// source is kept and no aliasing rule is broken.
float bitsFloat(FloatBits bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void appendU32(SceneBytes& out, uint32_t v) {
    // Little-endian: 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A name given to a texture, material, object or view: what it stands for
// (an id, or a position in the list) and where it was given.
struct NameEntry {
    // An id for textures and materials, or a list position for objects and views, as chosen in
    // declaration().
    int64_t value;
    SourceToken token;
};

enum class RefKind { kTexture, kMaterial, kObject, kView };

// A reference, stored once every block is read and every name known.
struct PendingReference {
    RefKind kind;
    SourceToken token;
    std::optional<int64_t> number;  // given as a number; otherwise a name
    // Number references are checked against this when read; name references are checked against it
    // in resolveNames.
    int64_t limit;                  // the largest value the field holds
    // Writes the resolved value into its block. The block is reached through its index in
    // model_.blocks, because the block is moved into that vector after it is read and the vector
    // may reallocate later.
    std::function<void(int64_t)> store;
};

// Single-use: one Parser reads one text and holds all the state (tokens, cursor, names, pending
// references) shared by the read routines.
class Parser {
public:
    Parser(std::string_view text, std::string_view fileName) : text_(text), fileName_(fileName) {}

    // The model and timeline are written only on success; on any failure they are left as they
    // were and `error` holds the first message.
    bool parse(SceneModel& model, std::optional<Timeline>& timeline, std::string& error) {
        SourcePlace place;
        std::string message;
        if (!tokenizeSource(text_, tokens_, place, message)) {
            // A tokenizer error is underlined one column wide.
            error = formatSourceError(fileName_, text_, place, 1, message);
            return false;
        }
        // Names are resolved only after the whole file is read, which is what allows forward
        // references.
        if (!file() || !resolveNames()) {
            error = error_;
            return false;
        }
        model = std::move(model_);
        timeline = std::move(timeline_);
        return true;
    }

private:
    // Tokens.
    const SourceToken& peek() const { return tokens_[at_]; }
    // The cursor never moves past the last token, the end token that file() and items() stop at.
    // Repeated takes at the end keep returning it, so a read routine that runs off the end sees
    // kEnd rather than going out of range.
    const SourceToken& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }

    // The end token has no text, so its underline is one column wide.
    static int32_t width(const SourceToken& token) { return token.kind == Kind::kEnd ? 1 : int32_t(token.text.size()); }
    static std::string describe(const SourceToken& token) {
        return token.kind == Kind::kEnd ? "the end of the file" : quoted(token.text);
    }

    // Only the first error is kept; later calls during unwinding change nothing. It always returns
    // false, so item handlers that write `fail(...) ? 1 : -1` always yield -1.
    bool fail(const SourceToken& at, const std::string& message) {
        if (error_.empty()) error_ = formatSourceError(fileName_, text_, at.place, width(at), message);
        return false;
    }
    // "expected WHAT, found X", with the nearest of `candidates` when close.
    bool expected(const SourceToken& at, const std::string& what, const Names& candidates = {}) {
        std::string message = "expected " + what + ", found " + describe(at);
        // Suggestions are offered only for words; a brace or the end gets none.
        if (at.kind == Kind::kWord) {
            const std::string near = nearestName(at.text, candidates);
            if (!near.empty()) message += "; did you mean " + quoted(near) + "?";
        }
        return fail(at, message);
    }
    bool twice(const SourceToken& at, const SourceToken& first) {
        return fail(at, quoted(at.text) + " is given twice (first at line " + std::to_string(first.place.line) +
                            ", column " + std::to_string(first.place.column) + ")");
    }

    bool open(const char* block) {
        if (peek().kind == Kind::kOpen) {
            take();
            return true;
        }
        return expected(peek(), std::string("'{' to open the ") + block);
    }

    // Values.
    bool integer(const std::string& what, int64_t low, int64_t high, int64_t& value) {
        const SourceToken& token = peek();
        if (token.kind != Kind::kWord || !parseInteger(token.text, value) || value < low || value > high) {
            return expected(token,
                            what + ", a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        }
        take();
        return true;
    }
    template <class T>
    bool integerInto(const std::string& what, int64_t low, int64_t high, T& out) {
        int64_t value = 0;
        if (!integer(what, low, high, value)) return false;
        // The narrowing cast relies on each caller passing a range that fits T, such as 0 to 255
        // for a uint8_t.
        out = T(value);
        return true;
    }
    // Keeps the parsed float as raw bits so that the exact written value is what gets encoded.
    bool number(const std::string& what, FloatBits& bits) {
        const SourceToken& token = peek();
        if (token.kind != Kind::kWord || !parseFloat(token.text, bits)) {
            return expected(token, what + ", a number");
        }
        take();
        return true;
    }
    bool numberInto(const std::string& what, float& value) {
        FloatBits bits = 0;
        if (!number(what, bits)) return false;
        value = bitsFloat(bits);
        return true;
    }
    bool vector(const std::string& what, Vec3Bits& v) {
        static const char* const kAxes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            // Each axis gets its own message; a missing second number reads, for example,
            // "expected y of 'position' (three numbers x y z)".
            if (!number(std::string(kAxes[i]) + " of " + what + " (three numbers x y z)", v[size_t(i)])) return false;
        }
        return true;
    }
    bool vectorInto(const std::string& what, Vec3& v) {
        Vec3Bits bits{};
        if (!vector(what, bits)) return false;
        v = {bitsFloat(bits[0]), bitsFloat(bits[1]), bitsFloat(bits[2])};
        return true;
    }
    // Two-digit hexadecimal bytes, as many as follow; at least one.
    bool byteList(const std::string& what, SceneBytes& out) {
        uint8_t value = 0;
        // The first byte is checked on its own so that an empty list is an error; after it, the
        // loop takes hex bytes greedily until a token is not one.
        if (peek().kind != Kind::kWord || !parseHexByte(peek().text, value)) {
            return expected(peek(), what + ": bytes as two hexadecimal digits each, such as 0a ff");
        }
        while (peek().kind == Kind::kWord && parseHexByte(peek().text, value)) {
            out.push_back(value);
            take();
        }
        return true;
    }

    // A reference: a number within [0, limit], or a name given to one.
    bool reference(RefKind kind, const std::string& what, int64_t limit, std::function<void(int64_t)> store) {
        const SourceToken& token = peek();
        int64_t value = 0;
        if (token.kind == Kind::kWord && parseInteger(token.text, value)) {
            if (value < 0 || value > limit) {
                return fail(token, what + " must be a whole number from 0 to " + std::to_string(limit) + ", not " +
                                       std::string(token.text));
            }
            // take() returns the current token and then advances, so the pending entry keeps a
            // copy of the number's token for later messages.
            pending_.push_back({kind, take(), value, limit, std::move(store)});
            return true;
        }
        if (token.kind != Kind::kWord || !isIdentifier(token.text)) {
            return expected(token, what + ", a number or a name");
        }
        pending_.push_back({kind, token, std::nullopt, limit, std::move(store)});
        take();
        return true;
    }

    // An optional name, then the id, then '{'.
    bool declaration(const char* kind, RefKind refKind, int64_t maxId, int64_t position, int64_t& id) {
        const SourceToken& token = peek();
        if (token.kind == Kind::kWord && isIdentifier(token.text)) {
            // A view's 'objects' list stops at these words, so a name equal to one of them could
            // never be listed there.
            if (contains(kReservedNames, token.text)) {
                return fail(token, quoted(token.text) + " cannot be a name: a view's items (" + listOf(kReservedNames) +
                                       ") end its list of object names");
            }
            // Names are unique within a kind; a texture and an object may share a name.
            auto& names = names_[size_t(refKind)];
            const auto found = names.find(std::string(token.text));
            if (found != names.end()) {
                return fail(token, std::string("the ") + kind + " name " + quoted(token.text) +
                                       " is given twice (first at line " +
                                       std::to_string(found->second.token.place.line) + ")");
            }
            take();
            if (!integer(std::string("the ") + kind + "'s id after its name", 0, maxId, id)) return false;
            // Textures and materials are named by id, objects and views by
            // their position in the scene's lists.
            const bool byId = refKind == RefKind::kTexture || refKind == RefKind::kMaterial;
            names.emplace(std::string(token.text), NameEntry{byId ? id : position, token});
        } else if (!integer(std::string("the ") + kind + "'s id (or a name, then the id)", 0, maxId, id)) {
            return false;
        }
        return open(kind);
    }

    // Blocks.
    bool file() {
        while (peek().kind != Kind::kEnd) {
            const SourceToken& token = peek();
            if (token.kind != Kind::kWord) return expected(token, "a block: " + listOf(kBlockWords));
            bool ok = false;
            const size_t before = model_.blocks.size();
            if (token.text == "texture") {
                ok = texture();
            } else if (token.text == "material") {
                ok = material();
            } else if (token.text == "object") {
                ok = object();
            } else if (token.text == "view") {
                ok = view();
            } else if (token.text == "chunk") {
                ok = chunk();
            } else if (token.text == "raw") {
                ok = raw();
            } else if (token.text == "timeline") {
                ok = timeline();
            } else {
                return expected(token, "a block: " + listOf(kBlockWords), kBlockWords);
            }
            if (!ok) return false;
            // A timeline adds nothing to model_.blocks, so it skips this check.
            if (model_.blocks.size() > before) {
                SceneBytes bytes;
                std::string problem;
                // The encoded bytes are thrown away; only the check matters here.
                if (!encodeBlock(model_.blocks.back(), bytes, problem)) {
                    return fail(token, "this " + std::string(token.text) + " cannot be stored: " + problem);
                }
            }
        }
        return true;
    }

    // Reads items until the closing brace. `item` reads an item that starts
    // with the word it is given and returns 1, or -1 after an error; 0 for a
    // word it does not know, which gets an error naming `words` (and the
    // nearest of `candidates`).
    template <class Item>
    bool items(const SourceToken& opening, const char* block, const std::string& words, const Names& candidates,
               Item item) {
        for (;;) {
            const SourceToken& token = peek();
            if (token.kind == Kind::kClose) {
                take();
                return true;
            }
            if (token.kind == Kind::kEnd) {
                return fail(token, std::string("expected '}' to close the ") + block + " opened at line " +
                                       std::to_string(opening.place.line) + ", column " +
                                       std::to_string(opening.place.column));
            }
            // A brace cannot start an item, so it gets a specific message instead of going to the
            // handler.
            if (token.kind == Kind::kOpen) return expected(token, std::string("an item of the ") + block);
            int handled = item(token);
            if (handled < 0) return false;
            if (handled == 0) {
                return expected(token, std::string("an item of the ") + block + " (" + words + ") or '}'", candidates);
            }
        }
    }

    // Texture ids run up to kMaxTextureId. A 'size' is required; 'tag', 'tail' and 'size' may each
    // appear once, while layers may repeat up to kMaxLayers.
    bool texture() {
        const SourceToken keyword = take();
        TextureChunk texture;
        int64_t id = 0;
        if (!declaration("texture", RefKind::kTexture, kMaxTextureId, 0, id)) return false;
        texture.id = uint16_t(id);
        std::optional<SourceToken> size, tag, tail;
        const bool ok = items(keyword, "texture", listOf(kTextureWords), kTextureWords, [&](const SourceToken& token) {
            if (token.text == "size") {
                if (size) return twice(token, *size) ? 1 : -1;
                size = take();
                // Width and height are each 0 to 65535 and are read in that order, both on the
                // 'size' item.
                return integerInto("the width", 0, 0xFFFF, texture.width) &&
                               integerInto("the height", 0, 0xFFFF, texture.height)
                           ? 1
                           : -1;
            }
            if (token.text == "tag") {
                if (tag) return twice(token, *tag) ? 1 : -1;
                tag = take();
                return integerInto("the chunk id: 1, or 0 for a header chunk", 0, 1, texture.tag) ? 1 : -1;
            }
            if (token.text == "layer") {
                if (texture.layers.size() == size_t(kMaxLayers)) {
                    return fail(token, "a texture holds at most 31 layers") ? 1 : -1;
                }
                LayerRecord layer;
                // `this->` is needed because the local LayerRecord named `layer` hides the member
                // function.
                if (!this->layer(int(texture.layers.size()), layer)) return -1;
                texture.layers.push_back(std::move(layer));
                return 1;
            }
            if (token.text == "tail") {
                if (tail) return twice(token, *tail) ? 1 : -1;
                tail = take();
                return byteList("'tail'", texture.tail) ? 1 : -1;
            }
            return 0;
        });
        if (!ok) return false;
        if (!size) return fail(keyword, "the texture needs its 'size WIDTH HEIGHT'");
        model_.blocks.push_back(std::move(texture));
        return true;
    }

    // The mode is a name from kBlendModeNames or a number from 0 to 7, stored in the top three
    // bits of the header, with `spare` in the low five. For example, mode 2 with spare 5 gives
    // 2<<5 | 5 = 0x45.
    bool layer(int index, LayerRecord& layer) {
        const SourceToken keyword = take();
        const SourceToken& modeToken = peek();
        int64_t mode = -1;
        if (modeToken.kind == Kind::kWord) {
            for (int m = 0; m < 4; ++m) {
                if (modeToken.text == kBlendModeNames[m]) mode = m;
            }
            int64_t number = 0;
            // Numbers are tried only when no name matched, and are limited to 0 to 7 because the
            // mode has three bits.
            if (mode < 0 && parseInteger(modeToken.text, number) && number >= 0 && number <= 7) mode = number;
        }
        if (mode < 0) {
            return expected(modeToken, "a blend mode: 'replace', 'add', 'subtract', 'multiply' or a number from 0 to 7",
                            {kBlendModeNames[0], kBlendModeNames[1], kBlendModeNames[2], kBlendModeNames[3]});
        }
        take();
        if (!open("layer")) return false;
        // By default the low five bits hold the layer's index, so the third layer (index 2) gets 2
        // unless 'spare' is given.
        uint8_t spare = uint8_t(index & 31);
        std::optional<SourceToken> spareToken, tag, tail;
        // Operation class names are added so that a misspelt class gets a suggestion too.
        const Names candidates = join({kLayerWords, operationNames()});
        const bool ok =
            items(keyword, "layer", "an operation, " + listOf(kLayerWords), candidates, [&](const SourceToken& token) {
                if (token.text == "spare") {
                    if (spareToken) return twice(token, *spareToken) ? 1 : -1;
                    spareToken = take();
                    return integerInto("the header's unread bits 0-4", 0, 31, spare) ? 1 : -1;
                }
                if (token.text == "tag") {
                    if (tag) return twice(token, *tag) ? 1 : -1;
                    tag = take();
                    return integerInto("the record head's id", 0, 255, layer.tag) ? 1 : -1;
                }
                if (token.text == "tail") {
                    if (tail) return twice(token, *tail) ? 1 : -1;
                    tail = take();
                    return byteList("'tail'", layer.tail) ? 1 : -1;
                }
                const int op = operationItem(token, kLayerWords, layer.operations);
                // An operation is tried first; an unknown word with a capital initial is then
                // reported as an unknown operation, and any other word falls through to the
                // layer's generic error.
                return op != 0 ? op : unknownOperation(token);
            });
        if (!ok) return false;
        layer.header = uint8_t(mode << 5 | spare);
        return true;
    }

    // An operation statement, if `token` starts one: 1 when read, -1 on an
    // error, 0 when the word is no operation. `context` lists the words that
    // start the enclosing block's other statements.
    int operationItem(const SourceToken& token, const Names& context, std::vector<OperationRecord>& operations) {
        // Reaching operation() implies findOperation succeeded for the word, which operation()
        // depends on when it dereferences the lookup.
        if (token.text != "operation" && !findOperation(token.text)) return 0;
        if (operations.size() == 255) return fail(token, "a list holds at most 255 operations") ? 1 : -1;
        OperationRecord op;
        if (!(token.text == "operation" ? rawOperation(context, op) : operation(context, op))) return -1;
        operations.push_back(std::move(op));
        return 1;
    }

    // A word that starts with a capital where an operation may stand is taken
    // for a misspelt class name: -1 with the error; 0 for other words.
    int unknownOperation(const SourceToken& token) {
        // A word with a lowercase or other first character returns 0 and gets the enclosing
        // block's generic error instead.
        if (token.text.empty() || !(token.text[0] >= 'A' && token.text[0] <= 'Z')) return 0;
        std::string message = "unknown operation " + quoted(token.text);
        const std::string near = nearestName(token.text, operationNames());
        message += near.empty() ? " (the operations: " + listOf(operationNames()) + ")"
                                : "; did you mean " + quoted(near) + "?";
        return fail(token, message) ? 1 : -1;
    }

    // Whether the item run of a one-line statement ends before `token`: at a
    // brace, the end, a word on a later line than `last`, or a word that
    // starts another statement of the block.
    bool statementEnds(const SourceToken& token, const SourceToken& last, const Names& context) const {
        if (token.kind != Kind::kWord) return true;
        if (token.place.line != last.place.line) return true;
        return startsStatement(token, context);
    }
    static bool startsStatement(const SourceToken& token, const Names& context) {
        return contains(context, token.text) || findOperation(token.text) != nullptr || token.text == "operation";
    }
    // A statement's items may go on over several lines, but a word on a later
    // line that starts a statement of the block ('tail', 'tag', 'spare' are
    // both) belongs to the block.
    bool nextLineStatement(const SourceToken& token, const SourceToken& last, const Names& context) const {
        return token.kind == Kind::kWord && token.place.line != last.place.line && startsStatement(token, context);
    }

    // Items may come in any order and on following lines. A parameter is named, then its value is
    // given; 'spare' sets presence bits that no parameter owns, 'tag' sets the record head, and
    // 'tail' appends raw bytes after the values.
    bool operation(const Names& context, OperationRecord& op) {
        const SourceToken name = take();
        const OperationDescription& description = *findOperation(name.text);
        op.type = uint8_t(description.typeId);
        // Eight slots, one per bit of the presence byte.
        std::array<std::optional<SourceToken>, 8> given;
        std::array<SceneBytes, 8> values;
        std::optional<SourceToken> spareToken, tag, tail;
        uint8_t spare = 0;
        Names parameterNames;
        for (const OperationParameter& p : description.parameters) parameterNames.push_back(p.name);
        SourceToken last = name;
        for (;;) {
            const SourceToken& token = peek();
            const int index = token.kind == Kind::kWord ? description.parameterIndex(token.text) : -1;
            // This is checked first, so a block word on a later line ends the operation even if it
            // matches one of the operation's own item words.
            if (nextLineStatement(token, last, context)) {
                break;
            } else if (index >= 0) {
                if (given[size_t(index)]) return twice(token, *given[size_t(index)]);
                given[size_t(index)] = take();
                if (!parameterValue(description.parameters[size_t(index)], values[size_t(index)])) return false;
            } else if (token.kind == Kind::kWord && token.text == "spare") {
                if (spareToken) return twice(token, *spareToken);
                spareToken = take();
                const SourceToken& valueToken = peek();
                if (!integerInto("the spare presence bits", 0, 255, spare)) return false;
                // parameterBits() covers one bit per parameter; with two parameters it is 0b11, so
                // spare 6 (0b110) overlaps at bit 1, and countr_zero names parameter 1.
                if (spare & description.parameterBits()) {
                    const int k = std::countr_zero(unsigned(spare & description.parameterBits()));
                    return fail(valueToken, "presence bit " + std::to_string(k) + " is the parameter " +
                                                quoted(description.parameters[size_t(k)].name) +
                                                "; give the parameter instead");
                }
            } else if (token.kind == Kind::kWord && token.text == "tag") {
                if (tag) return twice(token, *tag);
                tag = take();
                if (!integerInto("the record head's id", 0, 255, op.tag)) return false;
            } else if (token.kind == Kind::kWord && token.text == "tail") {
                if (tail) return twice(token, *tail);
                tail = take();
                // The tail goes straight into op.parameters; the parameter values are placed in
                // front of it after the loop.
                if (!byteList("'tail'", op.parameters)) return false;
            } else if (statementEnds(token, last, context)) {
                break;
            } else {
                std::string message =
                    std::string(description.name) +
                    (description.parameters.empty() ? " has no parameters" : " has no parameter " + quoted(token.text));
                const std::string near = nearestName(token.text, join({parameterNames, kOperationItemWords}));
                if (!near.empty())
                    message += "; did you mean " + quoted(near) + "?";
                else if (!parameterNames.empty())
                    message += " (its parameters: " + listOf(parameterNames) + ")";
                return fail(token, message);
            }
            // The just-consumed token becomes `last`, so line comparisons use the statement's
            // latest word.
            last = tokens_[at_ - 1];
        }
        // The tail was read into `op.parameters`; the values go before it.
        SceneBytes parameters;
        op.presence = spare;
        // Values are written in parameter-table order, not source order: "b 2 a 1" stores a's
        // bytes before b's. Each given parameter's bit is ORed into the spare bits.
        for (size_t k = 0; k < description.parameters.size(); ++k) {
            if (!given[k]) continue;
            op.presence |= uint8_t(1u << k);
            parameters.insert(parameters.end(), values[k].begin(), values[k].end());
        }
        parameters.insert(parameters.end(), op.parameters.begin(), op.parameters.end());
        op.parameters = std::move(parameters);
        return true;
    }

    // Signedness comes from how the parameter is shown. Bytes are one byte; u32 values are four
    // bytes little-endian, so signed -1 becomes ff ff ff ff through the uint32_t cast; floats are
    // their four raw bytes; vectors are three floats.
    bool parameterValue(const OperationParameter& parameter, SceneBytes& out) {
        using Read = OperationParameter::Read;
        using Shown = OperationParameter::Shown;
        const std::string what = "the value of " + quoted(parameter.name);
        const bool isSigned = parameter.shown == Shown::kSigned;
        switch (parameter.read) {
            case Read::kByte:
            case Read::kByteVerbose: {
                int64_t value = 0;
                if (!integer(what, isSigned ? -128 : 0, isSigned ? 127 : 255, value)) return false;
                out.push_back(uint8_t(value));
                return true;
            }
            case Read::kU32:
            case Read::kU32Quiet: {
                int64_t value = 0;
                if (!integer(what, isSigned ? INT32_MIN : 0, isSigned ? INT32_MAX : int64_t(UINT32_MAX), value)) {
                    return false;
                }
                appendU32(out, uint32_t(value));
                return true;
            }
            case Read::kFloat: {
                FloatBits bits = 0;
                if (!number(what, bits)) return false;
                appendU32(out, bits);
                return true;
            }
            case Read::kVec3: {
                Vec3Bits v{};
                if (!vector(quoted(parameter.name), v)) return false;
                for (FloatBits bits : v) appendU32(out, bits);
                return true;
            }
        }
        return false;
    }

    // operation TYPE [presence N] [tag N] [bytes ...]: the record as bytes.
    bool rawOperation(const Names& context, OperationRecord& op) {
        SourceToken last = take();
        const SourceToken& typeToken = peek();
        if (typeToken.kind == Kind::kWord && findOperation(typeToken.text)) {
            op.type = uint8_t(findOperation(typeToken.text)->typeId);
            take();
        } else if (!integerInto("the operation's type: a class name or a number", 0, 255, op.type)) {
            return false;
        }
        last = tokens_[at_ - 1];
        std::optional<SourceToken> presence, tag, bytes;
        for (;;) {
            const SourceToken& token = peek();
            if (nextLineStatement(token, last, context)) {
                return true;
            } else if (token.kind == Kind::kWord && token.text == "presence") {
                if (presence) return twice(token, *presence);
                presence = take();
                if (!integerInto("the presence byte", 0, 255, op.presence)) return false;
            } else if (token.kind == Kind::kWord && token.text == "tag") {
                if (tag) return twice(token, *tag);
                tag = take();
                if (!integerInto("the record head's id", 0, 255, op.tag)) return false;
            } else if (token.kind == Kind::kWord && token.text == "bytes") {
                if (bytes) return twice(token, *bytes);
                bytes = take();
                if (!byteList("'bytes'", op.parameters)) return false;
            } else if (statementEnds(token, last, context)) {
                return true;
            } else {
                return expected(token, "an item of the operation record (" + listOf(kRawOperationWords) + ")",
                                kRawOperationWords);
            }
            last = tokens_[at_ - 1];
        }
    }

    // Each word may be given once, the flag words included. 'lit' and 'smooth' set status bits
    // 0x04 and 0x01, and 'colour' and the texture references set their own flags. The 'spare' bits
    // are ORed in after all items are read.
    bool material() {
        const SourceToken keyword = take();
        MaterialChunk material;
        int64_t id = 0;
        if (!declaration("material", RefKind::kMaterial, 255, 0, id)) return false;
        material.id = uint8_t(id);
        // This is the slot the material will take when it is pushed below, since reading its items
        // adds no blocks.
        const size_t index = model_.blocks.size();
        std::map<std::string_view, SourceToken> seen;
        uint8_t spare = 0;
        const bool ok =
            items(keyword, "material", listOf(kMaterialWords), kMaterialWords, [&](const SourceToken& token) {
                // Words outside the list return 0 so that items() reports them with a suggestion.
                if (!contains(kMaterialWords, token.text)) return 0;
                if (seen.count(token.text)) return twice(token, seen.at(token.text)) ? 1 : -1;
                seen.emplace(token.text, token);
                take();
                if (token.text == "lit") {
                    material.status |= 0x04;
                } else if (token.text == "smooth") {
                    material.status |= 0x01;
                } else if (token.text == "colour") {
                    material.status |= MaterialChunk::kHasColour;
                    if (!integerInto("the colour, 0xAABBGGRR", 0, UINT32_MAX, material.colour)) return -1;
                } else if (token.text == "texture1" || token.text == "texture2") {
                    const bool first = token.text == "texture1";
                    material.status |= first ? MaterialChunk::kHasTexture1 : MaterialChunk::kHasTexture2;
                    // The store captures the block's index and which texture it is, not the local
                    // `material`, which is moved into the model before resolution.
                    auto store = [this, index, first](int64_t value) {
                        auto& m = std::get<MaterialChunk>(model_.blocks[index]);
                        (first ? m.texture1 : m.texture2) = uint8_t(value);
                    };
                    if (!reference(RefKind::kTexture, "the texture id of " + quoted(token.text), 255, store)) return -1;
                } else if (token.text == "spare") {
                    const SourceToken& valueToken = peek();
                    if (!integerInto("the spare status bits", 0, 255, spare)) return -1;
                    // Only bits of 0xC8 are allowed: 0x48 passes, while 0x0C fails because 0x04 is
                    // 'lit'.
                    if (spare & ~0xC8) {
                        return fail(valueToken,
                                    "only the status bits 0x08, 0x40 and 0x80 are spare; the others are "
                                    "'lit' (0x04), 'smooth' (0x01), 'colour', 'texture1' and 'texture2'")
                                   ? 1
                                   : -1;
                    }
                } else if (!byteList("'tail'", material.tail)) {
                    return -1;
                }
                return 1;
            });
        if (!ok) return false;
        material.status |= spare;
        model_.blocks.push_back(std::move(material));
        return true;
    }

    // The colour starts at the loader's default, so a view that gives only 'value' encodes the
    // same colour the loader would assume. 'value' and 'colour' share one status bit. The view's
    // position is viewCount_, the number of views read before it.
    bool view() {
        const SourceToken keyword = take();
        ViewChunk view;
        view.colour = kViewColourDefault;
        int64_t id = 0;
        if (!declaration("view", RefKind::kView, 255, viewCount_, id)) return false;
        view.id = uint8_t(id);
        const size_t index = model_.blocks.size();
        std::map<std::string_view, SourceToken> seen;
        uint8_t spare = 0;
        const bool ok = items(keyword, "view", listOf(kViewWords), kViewWords, [&](const SourceToken& token) {
            if (!contains(kViewWords, token.text)) return 0;
            if (seen.count(token.text)) return twice(token, seen.at(token.text)) ? 1 : -1;
            seen.emplace(token.text, token);
            take();
            if (token.text == "value") {
                view.status |= ViewChunk::kHasValues;
                if (!number("the view's value", view.value)) return -1;
            } else if (token.text == "colour") {
                view.status |= ViewChunk::kHasValues;
                if (!integerInto("the view's colour, 0xAABBGGRR", 0, UINT32_MAX, view.colour)) return -1;
            } else if (token.text == "objects") {
                // Positions in the object list (numbers or object names) up
                // to the next item or the closing brace.
                while (peek().kind == Kind::kWord && !contains(kViewWords, peek().text)) {
                    if (view.objects.size() == 255) return fail(peek(), "a view shows at most 255 objects") ? 1 : -1;
                    const size_t slot = view.objects.size();
                    // Each entry is a placeholder 0 until resolveNames stores the object's
                    // position into this slot.
                    view.objects.push_back(0);
                    auto store = [this, index, slot](int64_t value) {
                        std::get<ViewChunk>(model_.blocks[index]).objects[slot] = uint8_t(value);
                    };
                    if (!reference(RefKind::kObject, "an object's position in the object list", 255, store)) return -1;
                }
            } else if (token.text == "spare") {
                const SourceToken& valueToken = peek();
                if (!integerInto("the spare status bits", 0, 255, spare)) return -1;
                if (spare & ViewChunk::kHasValues) {
                    // Spare bits may not include kHasValues, which 'value' and 'colour' own.
                    return fail(valueToken, "status bit 0x02 is not spare: it stores 'value' and 'colour'") ? 1 : -1;
                }
            } else if (!byteList("'tail'", view.tail)) {
                return -1;
            }
            return 1;
        });
        if (!ok) return false;
        view.status |= spare;
        model_.blocks.push_back(std::move(view));
        // The count grows only after a view is read successfully, so each view's position equals
        // the count before it.
        ++viewCount_;
        return true;
    }

    // Operations are checked before the object's own words. 'animate' may repeat, once per track
    // slot; every other word may appear once. A 'material' is required.
    bool object() {
        const SourceToken keyword = take();
        ObjectChunk object;
        int64_t id = 0;
        if (!declaration("object", RefKind::kObject, 255, objectCount_, id)) return false;
        object.id = uint8_t(id);
        const size_t index = model_.blocks.size();
        std::map<std::string_view, SourceToken> seen;
        std::array<std::optional<SourceToken>, kTrackSlots> slots;
        uint8_t spare = 0;
        const Names candidates = join({kObjectWords, operationNames()});
        const bool ok = items(
            keyword, "object", "an operation, " + listOf(kObjectWords), candidates, [&](const SourceToken& token) {
                const int op = operationItem(token, kObjectWords, object.operations);
                if (op != 0) return op;
                if (!contains(kObjectWords, token.text)) return unknownOperation(token);
                // 'animate' bypasses `seen`, so an object can drive several slots; track() rejects
                // a repeated slot.
                if (token.text == "animate") return track(object, slots) ? 1 : -1;
                if (seen.count(token.text)) return twice(token, seen.at(token.text)) ? 1 : -1;
                seen.emplace(token.text, token);
                take();
                if (token.text == "material") {
                    auto store = [this, index](int64_t value) {
                        std::get<ObjectChunk>(model_.blocks[index]).material = uint8_t(value);
                    };
                    if (!reference(RefKind::kMaterial, "the material id", 255, store)) return -1;
                } else if (token.text == "position") {
                    if (!vector("'position'", object.position)) return -1;
                } else if (token.text == "rotation") {
                    if (!vector("'rotation'", object.rotation)) return -1;
                } else if (token.text == "scale") {
                    if (!vector("'scale'", object.scale)) return -1;
                } else if (token.text == "aux") {
                    if (!aux(token, object)) return -1;
                } else if (token.text == "spare") {
                    const SourceToken& valueToken = peek();
                    if (!integerInto("the spare flag bits", 0, 255, spare)) return -1;
                    // Flag bit kHasAux belongs to 'aux', which sets it itself.
                    if (spare & ObjectChunk::kHasAux) {
                        return fail(valueToken, "flag bit 0x01 is not spare: it stores the 'aux' block") ? 1 : -1;
                    }
                } else if (token.text == "animationSpare") {
                    // The flag takes no value: the word alone sets it.
                    object.animationSpare = true;
                } else if (!byteList("'tail'", object.tail)) {
                    return -1;
                }
                return 1;
            });
        if (!ok) return false;
        // Checked after the closing brace so that the error points at the object's keyword.
        if (!seen.count("material")) return fail(keyword, "the object needs its 'material'");
        object.flags |= spare;
        model_.blocks.push_back(std::move(object));
        ++objectCount_;
        return true;
    }

    // Sets kHasAux even when no aux items follow. The items continue until a block word on a later
    // line, or any token that ends the statement.
    bool aux(const SourceToken& keyword, ObjectChunk& object) {
        object.flags |= ObjectChunk::kHasAux;
        std::map<std::string_view, SourceToken> seen;
        SourceToken last = keyword;
        for (;;) {
            const SourceToken& token = peek();
            if (nextLineStatement(token, last, kObjectWords)) {
                break;
            } else if (token.kind == Kind::kWord && contains(kAuxWords, token.text)) {
                if (seen.count(token.text)) return twice(token, seen.at(token.text));
                seen.emplace(token.text, token);
                take();
                bool ok = true;
                if (token.text == "kind") ok = integerInto("the aux kind", 0, 255, object.auxKind);
                if (token.text == "code") ok = integerInto("the aux code", 0, 255, object.auxCode);
                if (token.text == "a") ok = number("aux 'a'", object.auxA);
                if (token.text == "b") ok = number("aux 'b'", object.auxB);
                if (token.text == "vector") ok = vector("aux 'vector'", object.auxVector);
                if (!ok) return false;
            } else if (statementEnds(token, last, kObjectWords)) {
                break;
            } else {
                return expected(token, "an item of 'aux' (" + listOf(kAuxWords) + ")", kAuxWords);
            }
            last = tokens_[at_ - 1];
        }
        // Checked after the loop so that 'kind' and 'vector' may come in either order.
        if (seen.count("vector") && object.auxKind != ObjectChunk::kAuxVectorKind) {
            return fail(seen.at("vector"), "the aux 'vector' is stored only with kind 0");
        }
        return true;
    }

    // Reads a slot name from kTrackSlotNames, a type ('linear', 'sine' or 'type N'), then named
    // values, 'tag' and 'tail'. The record replaces the slot's default only when the whole track
    // reads without error.
    bool track(ObjectChunk& object, std::array<std::optional<SourceToken>, kTrackSlots>& slots) {
        SourceToken last = take();
        const SourceToken slotToken = peek();
        int slot = -1;
        Names slotNames;
        for (int s = 0; s < kTrackSlots; ++s) {
            slotNames.push_back(kTrackSlotNames[s]);
            if (slotToken.kind == Kind::kWord && slotToken.text == kTrackSlotNames[s]) slot = s;
        }
        if (slot < 0) return expected(slotToken, "what the track drives: " + listOf(slotNames), slotNames);
        if (slots[size_t(slot)]) return twice(slotToken, *slots[size_t(slot)]);
        slots[size_t(slot)] = take();

        AnimationRecord record;
        const SourceToken& typeToken = peek();
        if (typeToken.kind == Kind::kWord && typeToken.text == "linear") {
            record.type = AnimationRecord::kLinear;
            take();
        } else if (typeToken.kind == Kind::kWord && typeToken.text == "sine") {
            record.type = AnimationRecord::kSine;
            take();
        } else if (typeToken.kind == Kind::kWord && typeToken.text == "type") {
            take();
            if (!integerInto("the track type", 0, 255, record.type)) return false;
        } else {
            return expected(typeToken, "the track's kind: 'linear', 'sine' or 'type N'", {"linear", "sine", "type"});
        }
        // A numeric 'type N' whose N equals kLinear or kSine gets that type's value names; any
        // other type takes no values.
        const Names& valueNames = record.type == AnimationRecord::kLinear ? kLinearWords
                                  : record.type == AnimationRecord::kSine ? kSineWords
                                                                          : Names{};
        last = tokens_[at_ - 1];
        std::map<std::string_view, SourceToken> seen;
        for (;;) {
            const SourceToken& token = peek();
            if (nextLineStatement(token, last, kObjectWords)) break;
            const bool isValue = token.kind == Kind::kWord && contains(valueNames, token.text);
            const bool isItem = token.kind == Kind::kWord && contains(kTrackWords, token.text);
            if (isValue || isItem) {
                if (seen.count(token.text)) return twice(token, seen.at(token.text));
                seen.emplace(token.text, token);
                take();
            }
            if (isValue) {
                size_t i = 0;
                while (valueNames[i] != token.text) ++i;
                if (!number(quoted(token.text), record.values[i])) return false;
            } else if (isItem && token.text == "tag") {
                if (!integerInto("the record head's id", 0, 255, record.tag)) return false;
            } else if (isItem) {
                if (!byteList("'tail'", record.tail)) return false;
            } else if (statementEnds(token, last, kObjectWords)) {
                break;
            } else {
                const Names words = join({valueNames, kTrackWords});
                return expected(token, "an item of the track (" + listOf(words) + ")", words);
            }
            last = tokens_[at_ - 1];
        }
        object.tracks[size_t(slot)] = std::move(record);
        return true;
    }

    // The id is 0 to 255, and the body is hex bytes up to '}'.
    bool chunk() {
        const SourceToken keyword = take();
        RawChunk chunk;
        if (!integerInto("the chunk's id", 0, 255, chunk.tag) || !open("chunk")) return false;
        if (!rawBody(keyword, "chunk", chunk.body)) return false;
        model_.blocks.push_back(std::move(chunk));
        return true;
    }

    bool raw() {
        const SourceToken keyword = take();
        RawBytes raw;
        if (!open("raw block") || !rawBody(keyword, "raw block", raw.bytes)) return false;
        model_.blocks.push_back(std::move(raw));
        return true;
    }

    // After the bytes, items() accepts only '}'; any other token, a word that is not a hex byte
    // included, gets the bytes error.
    bool rawBody(const SourceToken& keyword, const char* block, SceneBytes& bytes) {
        uint8_t value = 0;
        while (peek().kind == Kind::kWord && parseHexByte(peek().text, value)) {
            bytes.push_back(value);
            take();
        }
        return items(keyword, block, "", {}, [&](const SourceToken& token) {
            return expected(token, "bytes as two hexadecimal digits each, such as 0a ff, or '}'") ? 1 : -1;
        });
    }

    bool timeline() {
        const SourceToken keyword = take();
        // One timeline per file; its keyword is recorded before the body is read, so a second
        // timeline is refused even when the first one failed.
        if (timelineToken_) {
            return fail(keyword, "a scene has one timeline (the first is at line " +
                                     std::to_string(timelineToken_->place.line) + ")");
        }
        timelineToken_ = keyword;
        if (!open("timeline")) return false;
        Timeline timeline;
        std::optional<SourceToken> end;
        const bool ok =
            items(keyword, "timeline", listOf(kTimelineWords), kTimelineWords, [&](const SourceToken& token) {
                if (token.text == "end") {
                    if (end) return twice(token, *end) ? 1 : -1;
                    end = take();
                    return numberInto("the end time in seconds", timeline.end) ? 1 : -1;
                }
                if (token.text == "shot") return shot(timeline) ? 1 : -1;
                return 0;
            });
        if (!ok) return false;
        if (timeline.shots.empty()) return fail(keyword, "a timeline needs at least one 'shot'");
        // Stored in the member before resolution because shot view references write into
        // timeline_->shots.
        timeline_ = std::move(timeline);
        return true;
    }

    bool shot(Timeline& timeline) {
        const SourceToken keyword = take();
        CameraShot shot;
        const SourceToken& startToken = peek();
        if (!numberInto("the shot's start in seconds", shot.start)) return false;
        // Start times must not decrease; equal starts are allowed. The negated >= also fails any
        // comparison that is false, NaN included.
        if (!timeline.shots.empty() && !(shot.start >= timeline.shots.back().start)) {
            return fail(startToken, "shots go in order of start time: this one starts before the one above it");
        }
        if (!open("shot")) return false;
        const size_t index = timeline.shots.size();
        std::map<std::string_view, SourceToken> seen;
        // Each shot is recorded for the view-count check in resolveNames, under its keyword; an
        // explicit 'view' replaces that token with the view's own token, so the error points
        // there.
        shotViews_.push_back({keyword, index});
        const bool ok = items(keyword, "shot", listOf(kShotWords), kShotWords, [&](const SourceToken& token) {
            if (!contains(kShotWords, token.text)) return 0;
            if (seen.count(token.text)) return twice(token, seen.at(token.text)) ? 1 : -1;
            seen.emplace(token.text, token);
            take();
            if (token.text == "view") {
                shotViews_.back().first = peek();
                auto store = [this, index](int64_t value) { timeline_->shots[index].view = int(value); };
                return reference(RefKind::kView, "the view's position in the view list", 255, store) ? 1 : -1;
            }
            if (token.text == "eye") return vectorInto("'eye'", shot.eye) ? 1 : -1;
            if (token.text == "centre") return vectorInto("'centre'", shot.centre) ? 1 : -1;
            if (token.text == "up") return vectorInto("'up'", shot.up) ? 1 : -1;
            // 'rate' is the only word left at this point.
            return numberInto("the scene clock's rate", shot.clockRate) ? 1 : -1;
        });
        if (!ok) return false;
        // The shot is pushed after its items, at `index`, the slot its view callback writes to.
        timeline.shots.push_back(shot);
        return true;
    }

    // Names given anywhere in the file stand for their ids and positions.
    bool resolveNames() {
        static const char* const kKindNames[] = {"texture", "material", "object", "view"};
        for (PendingReference& pending : pending_) {
            if (pending.number) {
                pending.store(*pending.number);
                continue;
            }
            const auto& names = names_[size_t(pending.kind)];
            const auto found = names.find(std::string(pending.token.text));
            if (found == names.end()) {
                Names known;
                // Known names come out in the map's sorted order for the suggestion search.
                for (const auto& [name, entry] : names) known.push_back(name);
                std::string message =
                    std::string("no ") + kKindNames[int(pending.kind)] + " is named " + quoted(pending.token.text);
                const std::string near = nearestName(pending.token.text, known);
                if (!near.empty()) message += "; did you mean " + quoted(near) + "?";
                return fail(pending.token, message);
            }
            // Position-named objects can exceed a byte field: the 300th object declared has
            // position 299, which is above the limit of 255.
            if (found->second.value > pending.limit) {
                return fail(pending.token, quoted(pending.token.text) + " stands for " +
                                               std::to_string(found->second.value) + ", more than this field holds (" +
                                               std::to_string(pending.limit) + ")");
            }
            pending.store(found->second.value);
        }
        if (timeline_) {
            for (const auto& [token, index] : shotViews_) {
                // A shot given no 'view' is checked with its default value against the number of
                // views read.
                const int view = timeline_->shots[index].view;
                if (view >= viewCount_) {
                    return fail(token, "the shot shows view " + std::to_string(view) + ", but the scene has " +
                                           std::to_string(viewCount_) + (viewCount_ == 1 ? " view" : " views"));
                }
            }
        }
        return true;
    }

    // The Parser keeps views of the caller's text and file name, so both must outlive it.
    std::string_view text_;
    std::string_view fileName_;
    std::vector<SourceToken> tokens_;
    // The index of the next token to read.
    size_t at_ = 0;
    std::string error_;

    SceneModel model_;
    std::optional<Timeline> timeline_;
    std::optional<SourceToken> timelineToken_;
    // One name table per RefKind, indexed by its enumerator value.
    std::array<std::map<std::string, NameEntry>, 4> names_;
    std::vector<PendingReference> pending_;
    // The token to underline and the shot's index, for each shot in source order.
    std::vector<std::pair<SourceToken, size_t>> shotViews_;
    // Counts of objects and views read so far; they give each new block its list position and
    // bound the shot views.
    int objectCount_ = 0;
    int viewCount_ = 0;
};

}  // namespace

bool parseSceneSource(std::string_view text, std::string_view fileName, SceneModel& model,
                      std::optional<Timeline>& timeline, std::string& error) {
    // A fresh Parser for each call, so no state carries over between texts.
    return Parser(text, fileName).parse(model, timeline, error);
}

// `out` is written only when both parsing and encoding succeed.
bool compileSceneSource(std::string_view text, std::string_view fileName, SceneFile& out, std::string& error) {
    SceneModel model;
    std::optional<Timeline> timeline;
    if (!parseSceneSource(text, fileName, model, timeline, error)) return false;
    SceneBytes bytes;
    std::string problem;
    if (!encodeScene(model, bytes, problem)) {
        // Every block was checked as it was read; this is a safeguard.
        error = std::string(fileName) + ": error: " + problem;
        return false;
    }
    out.bytes = std::move(bytes);
    out.timeline = std::move(timeline);
    return true;
}
