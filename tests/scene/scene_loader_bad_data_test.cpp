// Malformed scene data: the loader never reads outside the bytes it is given
// or outside a record, stops at the first chunk or record that runs past its
// end, and keeps every chunk it read before.
#include <gtest/gtest.h>

#include <vector>

#include "captured_load.h"
#include "data/data.h"
#include "test_operations.h"
#include "tests/support/own_intro.h"

namespace {

// One chunk of the embedded scene: the offset of its head, its body length and its id. The head is
// an id byte and a two-byte length, so a chunk ends at offset + 3 + length. The first chunk ends
// at 0 + 3 + 70 = 73, where the second starts.
struct ChunkRow {
    int32_t offset;
    int32_t length;
    uint8_t id;
};

// The 17 chunks of the embedded scene.
constexpr ChunkRow kChunks[] = {
    {0, 70, 1},    {73, 98, 1},   {174, 24, 1},  {201, 24, 1},  {228, 6, 4},   {237, 3, 4},
    {243, 4, 4},   {250, 3, 4},   {256, 3, 4},   {262, 72, 3},  {337, 107, 3}, {447, 46, 3},
    {496, 108, 3}, {607, 66, 3},  {676, 52, 3},  {731, 5, 2},   {739, 6, 2},
};

// Copies the embedded scene into a vector that the tests can cut or patch.
Bytes embedded() {
    const auto bytes = sceneBytes();
    return Bytes(bytes.begin(), bytes.end());
}

struct Counts {
    int textures = 0, materials = 0, objects = 0, views = 0;
    bool operator==(const Counts&) const = default;
};

// Takes the count() of the four scene lists, in the field order of Counts.
Counts countsOf(const Scene& scene) {
    return {scene.textures.count(), scene.materials.count(), scene.objects.count(), scene.views.count()};
}

// The chunks that end at or before `cut`.
Counts completeChunksBefore(int32_t cut) {
    Counts counts;
    for (const ChunkRow& c : kChunks) {
        // Rows are in file order, so the first chunk that ends past the cut ends the count. A cut
        // at 73 keeps the first texture, and a cut at 72 keeps none.
        if (c.offset + 3 + c.length > cut) break;
        if (c.id == 1) ++counts.textures;
        if (c.id == 2) ++counts.views;
        if (c.id == 3) ++counts.objects;
        if (c.id == 4) ++counts.materials;
    }
    return counts;
}

bool isChunkBoundary(int32_t cut) {
    for (const ChunkRow& c : kChunks) {
        if (c.offset + 3 + c.length == cut) return true;
    }
    // Cut 0 is empty data, which loads nothing and stops nothing.
    return cut == 0;
}

// gtest finds PrintTo by argument-dependent lookup and uses it to print Counts when an EXPECT_EQ
// fails.
void PrintTo(const Counts& c, std::ostream* os) {
    *os << c.textures << " textures, " << c.materials << " materials, " << c.objects << " objects, " << c.views
        << " views";
}

}  // namespace

TEST(SceneLoaderBadData, EveryCutPointKeepsTheWholeChunksBeforeIt) {
    VORN_ONLY_WITH_OWN_SCENE();
    const Bytes all = embedded();
    const OperationRegistry registry;
    for (int32_t cut = 0; cut <= int32_t(all.size()); ++cut) {
        // A copy of exactly `cut` bytes, so a sanitizer sees any read past it.
        const Bytes data(all.begin(), all.begin() + cut);
        const CapturedLoad loaded = load(registry, data);
        EXPECT_EQ(countsOf(*loaded.scene), completeChunksBefore(cut)) << "cut at " << cut;
        // A cut inside a chunk must set problems.stopped and also write the stop message; a cut at
        // a chunk end must do neither.
        const bool stopped = !isChunkBoundary(cut);
        EXPECT_EQ(loaded.problems.stopped, stopped) << "cut at " << cut;
        EXPECT_EQ(loaded.err.find("; loading stopped\n") != std::string::npos, stopped) << "cut at " << cut << ": " << loaded.err;
    }
}

TEST(SceneLoaderBadData, ALengthThatOverrunsStopsTheLoadWithAMessage) {
    VORN_ONLY_WITH_OWN_SCENE();
    struct Case {
        int32_t lengthAt;  // low byte of the length field to change
        uint8_t length;
        const char* message;
        Counts kept;
    };
    const Case cases[] = {
        {740, 7,
         "scene data: chunk at offset 739 has length 7, which runs past the end of the data (6 bytes left); "
         "loading stopped\n",
         {4, 5, 6, 1}},
        {83, 200,
         "scene data: texture layer at offset 82 has length 200, which runs past the end of its texture chunk "
         "(89 bytes left); loading stopped\n",
         {1, 0, 0, 0}},
        {15, 50,
         "scene data: operation record at offset 14 has length 50, which runs past the end of its layer or object "
         "(9 bytes left); loading stopped\n",
         {0, 0, 0, 0}},
        {318, 18,
         "scene data: animation record at offset 317 has length 18, which runs past the end of its object chunk "
         "(17 bytes left); loading stopped\n",
         {4, 5, 0, 0}},
    };
    // Each case rewrites the length byte one past a record's head offset. "bytes left" counts the
    // bytes after the record's three-byte head, up to the end of its container. The view at 739
    // ends at 739 + 3 + 6 = 748, which leaves 6. The layer at 82 sits inside the texture chunk
    // ending at 73 + 3 + 98 = 174, which leaves 174 - 82 - 3 = 89. Kept counts are the chunks
    // before the bad one.
    for (const Case& c : cases) {
        Bytes data = embedded();
        data[size_t(c.lengthAt)] = c.length;
        const CapturedLoad loaded = load(data);
        EXPECT_EQ(loaded.err, c.message);
        EXPECT_TRUE(loaded.problems.stopped);
        EXPECT_EQ(countsOf(*loaded.scene), c.kept) << c.message;
    }
}

TEST(SceneLoaderBadData, ARecordShorterThanItsFieldsStopsTheLoad) {
    struct Case {
        Bytes data;
        const char* message;
    };
    // Offsets in the messages count from the chunk head. In the operation case the object's id,
    // flags and count bytes follow the head, so the record sits at 3 + 3 = 6. Its body of length 1
    // holds a type byte but no presence byte. In the animation case status 0x01 asks for slot 0,
    // and a type 2 record of length 9 is too short.
    const Case cases[] = {
        {record(4, {0x01}), "material chunk at offset 0 ends before its fields do (length 1)"},
        {record(4, {0x01, 0x02, 0xFF}), "material chunk at offset 0 ends before its fields do (length 3)"},
        {record(2, {0x01, 0x00, 0x04, 0x01}), "view chunk at offset 0 ends before its fields do (length 4)"},
        {record(1, {0x00, 0x08, 0x10, 0x00}), "texture chunk at offset 0 ends before its fields do (length 4)"},
        {record(1, join({{0x00, 0x08, 0x10, 0x00, 0x10, 0x00}, record(0, {0x20})})),
         "texture layer at offset 9 ends before its fields do (length 1)"},
        {record(3, {0x00, 0x01, 0x00, 0x00}), "object chunk at offset 0 ends before its fields do (length 4)"},
        {record(3, {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x64}),
         "operation record at offset 6 ends before its fields do (length 1)"},
        {record(3, join({{0x00, 0x00, 0x00, 0x02}, vec3le(0, 0, 0), vec3le(0, 0, 0), vec3le(1, 1, 1), {0x01},
                         record(1, join({{0x02}, f32le(1), f32le(2)}))})),
         "animation record at offset 44 ends before its fields do (length 9)"},
    };
    for (const Case& c : cases) {
        // The load stops at the bad chunk: the material after it is not read.
        const CapturedLoad loaded = load(join({c.data, record(4, {0x09, 0x00})}));
        EXPECT_EQ(loaded.err, std::string("scene data: ") + c.message + "; loading stopped\n");
        EXPECT_TRUE(loaded.problems.stopped) << c.message;
        // Counts{} is all zero, so the bad chunk is dropped along with everything after it.
        EXPECT_EQ(countsOf(*loaded.scene), Counts{}) << c.message;
    }
}

TEST(SceneLoaderBadData, AnOperationTypeWithoutAPrototypeIsSkipped) {
    VORN_ONLY_WITH_OWN_SCENE();
    Bytes data = embedded();
    // The operation record starts at 453 inside object 2's chunk at 447: three head bytes come
    // first, then id, flags and count at 450 to 452. Its type byte at 456 becomes 0x77, which is
    // 119.
    data[456] = 0x77;  // object 2's only operation, a Sphere
    const CapturedLoad loaded = load(data);
    EXPECT_EQ(loaded.err, "scene data: operation record at offset 453 has type 119, which no operation has; skipped\n");
    // An unknown type skips one record and counts it, whereas an overrun stops the load.
    EXPECT_FALSE(loaded.problems.stopped);
    EXPECT_EQ(loaded.problems.skippedOperations, 1);
    EXPECT_EQ(countsOf(*loaded.scene), (Counts{4, 5, 6, 2}));
    const SceneObject& skipped = *loaded.scene->objects[2];
    EXPECT_EQ(skipped.operations.count(), 0);
    EXPECT_EQ(skipped.materialId, 0) << "the record is stepped over by its length";
    EXPECT_EQ(typeIds(loaded.scene->objects[3]->operations), (std::vector<int32_t>{101, 102, 102}));
}

TEST(SceneLoaderBadData, AnyBytesLoadWithoutASilentFailure) {
    VORN_ONLY_WITH_OWN_SCENE();
    // Every byte of the scene replaced in turn, then pseudo-random data of
    // many lengths. Under a sanitizer this also shows any read out of bounds.
    const Bytes all = embedded();
    const OperationRegistry registry;
    auto check = [&](const Bytes& data, const std::string& what) {
        const CapturedLoad loaded = load(registry, data);
        // This is the rule under test: a load writes to stderr exactly when it records a problem.
        EXPECT_EQ(!loaded.err.empty(), loaded.problems.any()) << what << ": " << loaded.err;
    };
    for (size_t at = 0; at < all.size(); ++at) {
        // Each byte is set to zero, to all ones, and to itself with its top bit flipped.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(all[at] ^ 0x80)}) {
            Bytes data = all;
            data[at] = value;
            check(data, "byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
    uint32_t state = 1;
    for (int round = 0; round < 300; ++round) {
        // The data lengths run 0, 3, 6, and so on up to 897.
        Bytes data(size_t(round * 3));
        for (uint8_t& b : data) {
            // A linear congruential step; bits 16 to 23 of the state become the byte. The fixed
            // seed means every run sees the same data.
            state = state * 214013u + 2531011u;
            b = uint8_t(state >> 16);
            // Small ids and lengths reach deeper into the records.
            if (round % 2) b &= 0x0F;
        }
        check(data, "random round " + std::to_string(round));
    }
}
