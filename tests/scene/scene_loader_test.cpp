/*
 * Tests the scene loader on hand-built data. Each test joins chunk records with the scene_bytes
 * builders, loads them through the load helper, and checks the fields parsed into the Scene, the
 * stdout log and the recorded problems. The chunk ids used are 1 or 0 for a texture, 2 for a view,
 * 3 for an object and 4 for a material; other ids are logged and passed over. Inside an object,
 * operation records come first. Then come the material byte, a resting transform, an animation
 * status byte, and one animation record for each status bit that has a slot.
 */
#include "scene/scene_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "captured_load.h"
#include "scene_model/anim_track.h"
#include "scene_bytes.h"
#include "test_operations.h"

namespace {

// The body of a texture chunk: the id/layer-count word, the size, the layers.
Bytes textureBody(uint16_t word, uint16_t width, uint16_t height, std::initializer_list<Bytes> layers = {}) {
    // A texture body starts with three little-endian 16-bit fields (the word, width and height),
    // followed by the layer records. The word holds the id in its low 11 bits and the layer count
    // in its top 5: 0x1801 >> 11 is 3, and 0x1801 & 0x7FF is 1.
    Bytes body = join({u16le(word), u16le(width), u16le(height)});
    for (const Bytes& layer : layers) body = join({body, layer});
    return body;
}

// A layer record with id 0 and a two-byte body: the header, then a zero byte.
Bytes emptyLayer(uint8_t header) { return record(0, {header, 0}); }

}  // namespace

TEST(SceneLoader, MaterialPayloads) {
    struct Case {
        Bytes payload;
        Material expected;
        const char* log;
    };
    // The status bits choose which fields follow, in payload order: 0x02 brings a little-endian
    // colour, 0x10 brings texture1 and 0x20 brings texture2. So status 0x15 reads only texture1,
    // 0x07 reads only the colour FF 00 FF 00 as 0x00FF00FF, and 0xC8 reads nothing. Fields that
    // are not read keep colour 0xFFFFFFFF and textures 0xFF.
    const Case cases[] = {
        {{0x01, 0x15, 0x01},
         {1, 0x15, 0xFFFFFFFF, 1, 0xFF},
         "loaded material:\nid:\t1\nstatus:\t21\ncolor:\tffffffff\ntexture1:\t1\ntexture2:\t255\n"},
        {{0x00, 0x07, 0xFF, 0x00, 0xFF, 0x00},
         {0, 0x07, 0x00FF00FF, 0xFF, 0xFF},
         "getting uint, value:ff0ff0\n"
         "loaded material:\nid:\t0\nstatus:\t7\ncolor:\tff00ff\ntexture1:\t255\ntexture2:\t255\n"},
        {{0x02, 0x30, 0x02, 0x00},
         {2, 0x30, 0xFFFFFFFF, 2, 0},
         "loaded material:\nid:\t2\nstatus:\t48\ncolor:\tffffffff\ntexture1:\t2\ntexture2:\t0\n"},
        // Bits without meaning read nothing.
        {{0x09, 0xC8},
         {9, 0xC8, 0xFFFFFFFF, 0xFF, 0xFF},
         "loaded material:\nid:\t9\nstatus:\t200\ncolor:\tffffffff\ntexture1:\t255\ntexture2:\t255\n"},
    };
    for (const Case& c : cases) {
        const CapturedLoad loaded = load(record(4, c.payload));
        ASSERT_EQ(loaded.scene->materials.count(), 1);
        const Material& m = *loaded.scene->materials[0];
        EXPECT_EQ(m.id, c.expected.id);
        EXPECT_EQ(m.status, c.expected.status);
        EXPECT_EQ(m.colour, c.expected.colour);
        EXPECT_EQ(m.texture1, c.expected.texture1);
        EXPECT_EQ(m.texture2, c.expected.texture2);
        // The log opens with the chunk line, whose length is the payload size.
        EXPECT_EQ(loaded.out, "found chunk with ID 4 and length " + std::to_string(c.payload.size()) + "\n" + c.log);
        EXPECT_FALSE(loaded.problems.any());
    }
}

TEST(SceneLoader, TextureWordAndLayerHeaders) {
    // Word 0x1801: id 1, three layers; word 0x2000: id 0, four layers.
    CapturedLoad loaded = load(join({
        record(1, textureBody(0x1801, 64, 32, {emptyLayer(0x00), emptyLayer(0x23), emptyLayer(0x61)})),
        record(1, textureBody(0x2000, 256, 512,
                              {emptyLayer(0x00), emptyLayer(0x1F), emptyLayer(0x61), emptyLayer(0xE0)})),
        record(1, textureBody(0x07FF, 1, 1)),
    }));
    ASSERT_EQ(loaded.scene->textures.count(), 3);
    const TextureDef& first = *loaded.scene->textures[0];
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.width, 64u);
    EXPECT_EQ(first.height, 32u);
    ASSERT_EQ(first.layers.count(), 3);
    const TextureDef& second = *loaded.scene->textures[1];
    EXPECT_EQ(second.id, 0u);
    ASSERT_EQ(second.layers.count(), 4);
    // Blend mode is the header's top three bits; the low five are not read.
    const uint32_t modes[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.layers[i]->blendMode, modes[i]);
    // 0x1F >> 5 is 0 even though all five low bits are set, and 0xE0 >> 5 is 7.
    const uint32_t secondModes[] = {0, 0, 3, 7};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(second.layers[i]->blendMode, secondModes[i]);
    EXPECT_EQ(loaded.scene->textures[2]->id, 2047u);
    EXPECT_EQ(loaded.scene->textures[2]->layers.count(), 0);

    // Length 21 is the six header bytes plus three layer records of five bytes each.
    EXPECT_NE(loaded.out.find("found chunk with ID 1 and length 21\nFound a texture:\nid: 1\nn : 3\nw : 64\nh : 32\n"
                              "found texture subchunk with ID 0 and length 2\n"),
              std::string::npos)
        << loaded.out;
}

TEST(SceneLoader, OperationRecordsPassTheirPresenceAndParametersAndAreSteppedOverByLength) {
    // Recording prototypes for types 100 and 2 let the test see what each record handed over.
    auto registry = recordingRegistry({100, 2});
    // 00 02 00 64 00: type 100, presence 0. 00 08 00 64 0B ...: presence 0x0B
    // with float 10.0, byte 3 and byte 1 present.
    const Bytes withDefaults = {0x00, 0x02, 0x00, 0x64, 0x00};
    const Bytes withParameters = {0x00, 0x08, 0x00, 0x64, 0x0B, 0x00, 0x00, 0x20, 0x41, 0x03, 0x01};
    // The third record has id 5 while the first two have id 0. Each is logged with its own id, and
    // the body's type byte, not the record id, picks the prototype.
    const CapturedLoad loaded = load(*registry, join({
        record(3, objectBody(0, {withDefaults, withParameters, record(5, {0x02, 0x01, 0x44})}, 6)),
        record(4, {0x06, 0x00}),
    }));
    ASSERT_EQ(loaded.scene->objects.count(), 1);
    const SceneObject& object = *loaded.scene->objects[0];
    ASSERT_EQ(typeIds(object.operations), (std::vector<int32_t>{100, 100, 2}));
    const auto& first = dynamic_cast<const RecordingOperation&>(*object.operations[0]);
    const auto& second = dynamic_cast<const RecordingOperation&>(*object.operations[1]);
    const auto& third = dynamic_cast<const RecordingOperation&>(*object.operations[2]);
    EXPECT_EQ(first.presence, 0);
    EXPECT_TRUE(first.parameters.empty());
    EXPECT_EQ(second.presence, 0x0B);
    EXPECT_EQ(second.parameters, (std::vector<uint8_t>{0x00, 0x00, 0x20, 0x41, 0x03, 0x01}));
    EXPECT_EQ(third.presence, 0x01);
    EXPECT_EQ(third.parameters, std::vector<uint8_t>{0x44});
    EXPECT_EQ(object.materialId, 6) << "the material byte follows the last record";
    EXPECT_EQ(loaded.scene->materials.count(), 1);

    // "bytes read in object: 3" counts the id, flags and operation count bytes. Each record's id
    // and length are logged before its operation parses.
    EXPECT_NE(loaded.out.find("numops: 3\nbytes read in object: 3\n"
                              "Loading operation 0\nFound operation with ID 0 and length 2\n"
                              "loading operation...added operation\n"
                              "Loading operation 1\nFound operation with ID 0 and length 8\n"
                              "loading operation...added operation\n"
                              "Loading operation 2\nFound operation with ID 5 and length 3\n"),
              std::string::npos)
        << loaded.out;
}

TEST(SceneLoader, ObjectFieldsAuxiliaryBlockAndBytesRead) {
    struct Case {
        Bytes head;  // id, flags and the auxiliary block
        int bytesRead;
        uint8_t auxKind;
        Vec3 auxVector;
    };
    // Flag bit 0x01 brings an auxiliary block: a kind byte, a code byte and two floats, ten bytes
    // in all, so 3 + 10 = 13 bytes are read. Kind 0 adds a twelve-byte vector, for 25. With kind 2
    // no vector is read and auxVector stays zero.
    const Case cases[] = {
        {{0x04, 0x00}, 3, 0, {0, 0, 0}},
        {{0x04, 0xFE}, 3, 0, {0, 0, 0}},  // only bit 0x01 brings the block
        {join({{0x04, 0x01, 0x02, 0x09}, f32le(1.5f), f32le(2.5f)}), 13, 2, {0, 0, 0}},
        {join({{0x04, 0x01, 0x00, 0x09}, f32le(1.5f), f32le(2.5f), vec3le(7, 8, 9)}), 25, 0, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        // After the head come operation count 0, material 3, position, rotation and scale, then
        // animation status 0.
        const Bytes body = join({c.head, {0x00, 0x03}, vec3le(1, 2, 3), vec3le(0.5f, 0, -1), vec3le(2, 2, 2), {0x00}});
        const CapturedLoad loaded = load(record(3, body));
        ASSERT_EQ(loaded.scene->objects.count(), 1);
        const SceneObject& object = *loaded.scene->objects[0];
        EXPECT_EQ(object.id, 4);
        EXPECT_EQ(object.flags, c.head[1]);
        EXPECT_EQ(object.auxKind, c.auxKind);
        EXPECT_EQ(object.auxVector, c.auxVector);
        // The aux fields are checked only in the cases that carry the block.
        if (c.bytesRead > 3) {
            EXPECT_EQ(object.auxCode, 9);
            EXPECT_EQ(object.auxA, 1.5f);
            EXPECT_EQ(object.auxB, 2.5f);
        }
        // Operation count 0: the material byte follows the count directly.
        EXPECT_EQ(object.materialId, 3);
        EXPECT_EQ(object.position, Vec3(1, 2, 3));
        EXPECT_EQ(object.rotation, Vec3(0.5f, 0, -1));
        EXPECT_EQ(object.scale, Vec3(2, 2, 2));
        EXPECT_EQ(loaded.out, "found chunk with ID 3 and length " + std::to_string(body.size()) +
                                  "\nloading object\nnumops: 0\nbytes read in object: " +
                                  std::to_string(c.bytesRead) + "\nanimstatus: 0\n");
    }
}

TEST(SceneLoader, AnimationRecordsFollowTheStatusBitsInAscendingOrder) {
    // A linear record is a type byte and two floats, length 9; a sine record is a type byte and
    // four floats, length 17.
    const Bytes linear4 = record(1, join({{0x01}, f32le(4), f32le(0)}));
    const Bytes linear6 = record(1, join({{0x01}, f32le(6), f32le(0)}));
    const Bytes sine = record(1, join({{0x02}, f32le(1), f32le(6.28f), f32le(0), f32le(0)}));
    // Status bit n fills tracks[n], and records are read for the set bits from lowest to highest.
    // 0x38 sets bits 3, 4 and 5, so the two linear records and the sine land in slots 3, 4 and 5.
    // 0x41 sets bits 0 and 6.
    const CapturedLoad loaded = load(join({
        record(3, objectBody(0, {}, 0, 0x38, {linear4, linear6, sine})),
        // Bit 0x80 has no slot: no record follows for it.
        record(3, objectBody(1, {}, 0, 0x80)),
        record(3, objectBody(2, {}, 0, 0x41, {linear4, linear6})),
    }));
    ASSERT_EQ(loaded.scene->objects.count(), 3);
    const SceneObject& rotating = *loaded.scene->objects[0];
    for (int slot : {0, 1, 2, 6}) EXPECT_EQ(rotating.tracks[slot], nullptr) << "slot " << slot;
    ASSERT_NE(rotating.tracks[3], nullptr);
    ASSERT_NE(rotating.tracks[5], nullptr);
    // Slot 3 got the first record and slot 4 the second, so the record order follows the bit
    // order.
    EXPECT_EQ(rotating.tracks[3]->rate, 4.0f);
    EXPECT_EQ(rotating.tracks[4]->rate, 6.0f);
    EXPECT_EQ(rotating.tracks[5]->type, AnimTrack::kSine);
    // The sine's second float, 6.28, is its frequency; the log prints its first two floats.
    EXPECT_EQ(rotating.tracks[5]->frequency, 6.28f);

    for (const auto& track : loaded.scene->objects[1]->tracks) EXPECT_EQ(track, nullptr);
    EXPECT_EQ(loaded.scene->objects[2]->tracks[0]->rate, 4.0f);
    EXPECT_EQ(loaded.scene->objects[2]->tracks[6]->rate, 6.0f);
    EXPECT_FALSE(loaded.problems.any());

    EXPECT_NE(loaded.out.find("animstatus: 56\n"
                              "found animation subchunk with ID 1 and length 9\nani type: 1\nlinear, 4.000000, 0.000000\n"
                              "found animation subchunk with ID 1 and length 9\nani type: 1\nlinear, 6.000000, 0.000000\n"
                              "found animation subchunk with ID 1 and length 17\nani type: 2\nsine, 1.000000, 6.280000\n"),
              std::string::npos)
        << loaded.out;
}

TEST(SceneLoader, ViewPayloads) {
    // A view body is id, status, the fields chosen by status, then an object count and that many
    // index bytes. Status 0x02 brings a float value and a little-endian colour, as the second view
    // shows.
    const CapturedLoad loaded = load(join({
        record(2, {0x01, 0x00, 0x03, 0x03, 0x04, 0x05}),
        record(2, join({{0x02, 0x02}, f32le(1.0f), u32le(0x12345678), {0x01, 0x07}})),
        record(2, {0x03, 0x00, 0x00}),
    }));
    ASSERT_EQ(loaded.scene->views.count(), 3);
    const View& plain = *loaded.scene->views[0];
    EXPECT_EQ(plain.id, 1);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.viewValue, 0.0f);
    // Without that status bit the value stays 0 and the colour 0x00FF00FF, a different default
    // from the material's 0xFFFFFFFF.
    EXPECT_EQ(plain.viewColour, 0x00FF00FFu);
    EXPECT_EQ(std::vector<uint8_t>(plain.objectIndices.begin(), plain.objectIndices.end()),
              (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_EQ(plain.eye, Vec3(0, 0, 0));
    EXPECT_EQ(plain.up, Vec3(0, 0, 0));

    const View& valued = *loaded.scene->views[1];
    EXPECT_EQ(valued.viewValue, 1.0f);
    EXPECT_EQ(valued.viewColour, 0x12345678u);
    ASSERT_EQ(valued.objectIndices.count(), 1);
    EXPECT_EQ(valued.objectIndices[0], 7);
    // A count of 0 reads no index bytes.
    EXPECT_EQ(loaded.scene->views[2]->objectIndices.count(), 0);

    // A view prints only its chunk line and the colour's uint line.
    EXPECT_EQ(loaded.out,
              "found chunk with ID 2 and length 6\n"
              "found chunk with ID 2 and length 12\ngetting uint, value:78563412\n"
              "found chunk with ID 2 and length 3\n");
}

TEST(SceneLoader, UnknownChunkIdsArePassedOverAndIdZeroIsAlsoReadAsATexture) {
    // Ids 5 and 200 are logged as not textures and stepped over by their length, so the material
    // after them still loads. Id 0 takes the texture path, and word 0x0803 gives id 3 with one
    // layer.
    const CapturedLoad loaded = load(join({
        record(5, {0xAA, 0xBB}),
        record(0, textureBody(0x0803, 8, 8, {emptyLayer(0x20)})),
        record(200, {}),
        record(4, {0x01, 0x00}),
    }));
    EXPECT_TRUE(loaded.out.starts_with("found chunk with ID 5 and length 2\nNot a texture chunk!!!\n"
                                       "found chunk with ID 0 and length 11\nFound a texture:\nid: 3\n"))
        << loaded.out;
    EXPECT_NE(loaded.out.find("found chunk with ID 200 and length 0\nNot a texture chunk!!!\nfound chunk with ID 4"),
              std::string::npos);
    // Once data is given the header is set, here to an empty string; the empty-input test shows it
    // unset.
    ASSERT_TRUE(loaded.scene->header.has_value());
    EXPECT_EQ(*loaded.scene->header, "");
    ASSERT_EQ(loaded.scene->textures.count(), 1);
    EXPECT_EQ(loaded.scene->textures[0]->id, 3u);
    // Layer header 0x20 >> 5 is 1.
    EXPECT_EQ(loaded.scene->textures[0]->layers[0]->blendMode, 1u);
    EXPECT_EQ(loaded.scene->materials.count(), 1);
    EXPECT_FALSE(loaded.problems.any());
    EXPECT_EQ(loaded.err, "");
}

TEST(SceneLoader, NoBytesGiveAnEmptyScene) {
    const OperationRegistry registry;
    // A total of 0 and a negative total, each with a null data pointer, both load nothing, print
    // nothing and leave the header unset.
    for (int32_t total : {0, -1}) {
        std::unique_ptr<Scene> scene;
        EXPECT_EQ(stdoutOf([&] { scene = loadScene(registry, nullptr, total); }), "");
        EXPECT_EQ(scene->textures.count() + scene->objects.count() + scene->views.count() + scene->materials.count(), 0);
        EXPECT_FALSE(scene->header.has_value());
    }
}

TEST(SceneLoader, FindReturnsTheFirstRecordWithTheId) {
    const CapturedLoad loaded = load(join({
        record(4, {0x02, 0x00}),
        record(4, {0x02, 0x10, 0x05}),
        record(4, {0x03, 0x00}),
        record(1, textureBody(0x0001, 8, 8)),
        record(1, textureBody(0x0001, 16, 16)),
        record(1, textureBody(0x012C, 32, 32)),  // id 300
    }));
    const Scene& scene = *loaded.scene;
    // Two materials share id 2 and two textures share id 1, so find must return the earlier one.
    EXPECT_EQ(scene.findMaterial(2), scene.materials[0]);
    EXPECT_EQ(scene.findMaterial(3), scene.materials[2]);
    EXPECT_EQ(scene.findMaterial(4), nullptr);
    EXPECT_EQ(scene.findTexture(1), scene.textures[0]);
    // Ids are compared unsigned and whole: 300 is not found as 300 & 0xFF.
    EXPECT_EQ(scene.findTexture(44), nullptr);
    // No texture here has id 0, so that lookup misses too.
    EXPECT_EQ(scene.findTexture(0), nullptr);
}
