// The 748 bytes the intro carries, and what the loader makes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "captured_load.h"
#include "data/data.h"
#include "scene_model/anim_track.h"
#include "sha256.h"
#include "test_operations.h"
#include "tests/support/own_intro.h"
#include "tests/support/unavailable.h"

namespace {

// One registry serves every test that loads the embedded bytes; each call loads again and captures
// its output afresh.
CapturedLoad loadEmbedded() {
    static const OperationRegistry registry;
    const auto bytes = sceneBytes();
    return load(registry, bytes.data(), int32_t(bytes.size()));
}

// The first word of a sha256sum line.
std::string recordedHash(const std::filesystem::path& file) {
    // Streaming into a string stops at the first whitespace, which in a sha256sum line ends the
    // hex digest; if the file cannot be opened the result stays empty and the comparison fails.
    std::ifstream in(file);
    std::string hash;
    in >> hash;
    return hash;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    // Collects every non-overlapping match in text order, so the tests compare sequences with
    // their order.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

}  // namespace

TEST(Sha256, KnownDigests) {
    // Checks sha256Hex on fixed inputs first, so a hash mismatch in the next test points at the
    // scene bytes rather than at the hashing.
    const std::string inputs[] = {"", "abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"};
    const char* digests[] = {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                             "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"};
    for (int i = 0; i < 3; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(inputs[i].data());
        EXPECT_EQ(sha256Hex({p, inputs[i].size()}), digests[i]) << '"' << inputs[i] << '"';
    }
}

TEST(EmbeddedScene, BytesMatchTheRecordedHash) {
    VORN_ONLY_WITH_OWN_SCENE();
    const auto bytes = sceneBytes();
    EXPECT_EQ(bytes.size(), 748u);
    const std::string hash = sha256Hex(bytes);
    EXPECT_EQ(hash, recordedHash(std::filesystem::path(VORN_SOURCE_DIR) / "data/scene.bin.sha256"));

    // The shared copy is optional: when it is missing the test is skipped, the project copy having
    // already been compared.
    const auto shared = std::filesystem::path(VORN_SHARED_DIR) / "data/scene.bin.sha256";
    if (!std::filesystem::exists(shared)) VORN_SKIP_UNAVAILABLE("no shared fixtures at " << shared << "; project copy checked");
    EXPECT_EQ(hash, recordedHash(shared));
}

TEST(EmbeddedScene, LoadsEveryRecordInDataOrder) {
    VORN_ONLY_WITH_OWN_SCENE();
    const CapturedLoad loaded = loadEmbedded();
    const Scene& scene = *loaded.scene;
    // A clean load: no recorded problems, nothing on stderr and no header.
    EXPECT_FALSE(loaded.problems.any());
    EXPECT_EQ(loaded.err, "");
    EXPECT_FALSE(scene.header.has_value());

    ASSERT_EQ(scene.textures.count(), 4);
    const uint32_t sizes[] = {256, 512, 256, 256};
    const int layerCounts[] = {4, 3, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene.textures[i]->id, uint32_t(i));
        EXPECT_EQ(scene.textures[i]->width, sizes[i]);
        EXPECT_EQ(scene.textures[i]->height, sizes[i]);
        EXPECT_EQ(scene.textures[i]->layers.count(), layerCounts[i]);
    }
    // Only textures 1 and 0 have more than one layer, so their layer blend modes and operation
    // type ids are pinned here.
    const TextureDef& marble = *scene.textures[1];
    EXPECT_EQ(marble.layers[0]->blendMode, 0u);
    EXPECT_EQ(marble.layers[1]->blendMode, 1u);
    EXPECT_EQ(marble.layers[2]->blendMode, 1u);
    EXPECT_EQ(typeIds(marble.layers[0]->operations), std::vector<int32_t>{2});
    EXPECT_EQ(typeIds(marble.layers[1]->operations), std::vector<int32_t>{2});
    EXPECT_EQ(typeIds(marble.layers[2]->operations), (std::vector<int32_t>{2, 6}));
    const uint32_t firstModes[] = {0, 3, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.textures[0]->layers[i]->blendMode, firstModes[i]);

    struct MaterialRow {
        uint8_t status;
        uint32_t colour;
        uint8_t texture1, texture2;
    };
    const MaterialRow materials[] = {
        {0x07, 0x00FF00FF, 0xFF, 0xFF}, {0x15, 0xFFFFFFFF, 1, 0xFF}, {0x30, 0xFFFFFFFF, 2, 0},
        {0x11, 0xFFFFFFFF, 3, 0xFF},    {0x15, 0xFFFFFFFF, 0, 0xFF},
    };
    ASSERT_EQ(scene.materials.count(), 5);
    // Materials come back in data order, with ids 0 to 4 matching their positions.
    for (int i = 0; i < 5; ++i) {
        const Material& m = *scene.materials[i];
        EXPECT_EQ(m.id, i);
        EXPECT_EQ(m.status, materials[i].status) << "material " << i;
        EXPECT_EQ(m.colour, materials[i].colour) << "material " << i;
        EXPECT_EQ(m.texture1, materials[i].texture1) << "material " << i;
        EXPECT_EQ(m.texture2, materials[i].texture2) << "material " << i;
    }

    struct ObjectRow {
        std::vector<int32_t> operations;
        uint8_t material;
        Vec3 position, rotation, scale;
        uint8_t trackedSlots;  // bit k: slot k holds a track
    };
    // The trackedSlots masks equal the logged animstatus values in the console test: 0x08 is 8,
    // 0x38 is 56, 0x20 is 32 and 0x04 is 4.
    const ObjectRow objects[] = {
        {{100}, 1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0x08},
        {{101}, 2, {0, 0, 0}, {0, 0, 0}, {0.7f, 0.7f, 0.7f}, 0x38},
        {{100}, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0x00},
        {{101, 102, 102}, 2, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0x20},
        {{100}, 3, {0, 0, -5}, {0, 0, -5}, {1, 1, 1}, 0x04},
        {{100}, 4, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0x00},
    };
    ASSERT_EQ(scene.objects.count(), 6);
    for (int i = 0; i < 6; ++i) {
        const SceneObject& o = *scene.objects[i];
        EXPECT_EQ(o.id, i);
        EXPECT_EQ(o.flags, 0);
        EXPECT_EQ(typeIds(o.operations), objects[i].operations) << "object " << i;
        EXPECT_EQ(o.materialId, objects[i].material) << "object " << i;
        EXPECT_EQ(o.position, objects[i].position) << "object " << i;
        EXPECT_EQ(o.rotation, objects[i].rotation) << "object " << i;
        EXPECT_EQ(o.scale, objects[i].scale) << "object " << i;
        // Presence is checked both ways for each slot, so an extra track fails as well as a
        // missing one.
        for (int slot = 0; slot < SceneObject::kTrackSlots; ++slot) {
            EXPECT_EQ(o.tracks[slot] != nullptr, bool(objects[i].trackedSlots & (1 << slot)))
                << "object " << i << " slot " << slot;
        }
    }
    // A few parsed track values tie the floats to their fields; this sine track has the parameters
    // evaluated in the AnimTrack tests.
    const AnimTrack& wobble = *scene.objects[4]->tracks[2];
    EXPECT_EQ(wobble.type, AnimTrack::kSine);
    EXPECT_EQ(wobble.amplitude, 10.0f);
    EXPECT_EQ(wobble.frequency, 40.0f);
    EXPECT_EQ(wobble.offset, -5.0f);
    EXPECT_EQ(scene.objects[1]->tracks[4]->rate, 6.0f);
    EXPECT_EQ(scene.objects[1]->tracks[5]->frequency, 6.28f);
    EXPECT_EQ(scene.objects[3]->tracks[5]->rate, 10.0f);

    ASSERT_EQ(scene.views.count(), 2);
    // Object 2 belongs to neither view.
    const std::vector<std::vector<uint8_t>> indices = {{0, 1}, {3, 4, 5}};
    for (int i = 0; i < 2; ++i) {
        const View& v = *scene.views[i];
        EXPECT_EQ(std::vector<uint8_t>(v.objectIndices.begin(), v.objectIndices.end()), indices[i]);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.viewValue, 0.0f);
        EXPECT_EQ(v.viewColour, 0x00FF00FFu);
    }
}

TEST(EmbeddedScene, ConsoleLogOfChunksRecordsAndObjects) {
    VORN_ONLY_WITH_OWN_SCENE();
    const std::string out = loadEmbedded().out;
    // Only the start of the log is compared literally; the rest is checked below by pattern,
    // pinning the order of chunk and record lines without copying the whole output.
    EXPECT_TRUE(out.starts_with("found chunk with ID 1 and length 70\nFound a texture:\nid: 0\nn : 4\nw : 256\n"
                                "h : 256\nfound texture subchunk with ID 0 and length 14\nLoading operation 0\n"
                                "Found operation with ID 0 and length 9\nloading operation..."))
        << out;

    // The counts per chunk ID, 4, 5, 6 and 2, equal the numbers of textures, materials, objects
    // and views checked in the previous test.
    const std::vector<std::string> chunkLines = matches(out, std::regex("found chunk with ID \\d+ and length \\d+"));
    const std::vector<std::string> expectedChunks = {
        "found chunk with ID 1 and length 70",  "found chunk with ID 1 and length 98",
        "found chunk with ID 1 and length 24",  "found chunk with ID 1 and length 24",
        "found chunk with ID 4 and length 6",   "found chunk with ID 4 and length 3",
        "found chunk with ID 4 and length 4",   "found chunk with ID 4 and length 3",
        "found chunk with ID 4 and length 3",   "found chunk with ID 3 and length 72",
        "found chunk with ID 3 and length 107", "found chunk with ID 3 and length 46",
        "found chunk with ID 3 and length 108", "found chunk with ID 3 and length 66",
        "found chunk with ID 3 and length 52",  "found chunk with ID 2 and length 5",
        "found chunk with ID 2 and length 6"};
    EXPECT_EQ(chunkLines, expectedChunks);

    // Each of the six objects reports 3 bytes read.
    EXPECT_EQ(matches(out, std::regex("bytes read in object: \\d+")),
              std::vector<std::string>(6, "bytes read in object: 3"));
    EXPECT_EQ(matches(out, std::regex("animstatus: \\d+")),
              (std::vector<std::string>{"animstatus: 8", "animstatus: 56", "animstatus: 0", "animstatus: 32",
                                        "animstatus: 4", "animstatus: 0"}));
    // Counts every added operation across textures and objects.
    EXPECT_EQ(matches(out, std::regex("added operation\n")).size(), 18u);
    // No chunk may be rejected as a non-texture.
    EXPECT_EQ(matches(out, std::regex("Not a texture chunk")).size(), 0u);
}

// The uint lines come from the operations' own parses as well as from the
// materials, so this pins down the texture and mesh parameter reads too.
TEST(EmbeddedScene, UintLinesInLoadOrder) {
    VORN_ONLY_WITH_OWN_SCENE();
    const std::string out = loadEmbedded().out;
    // Load order puts the textures first, then material 0, then objects 1 and 3; the other
    // materials and objects print no uint lines.
    const std::vector<std::string> expected = {
        "getting uint, value:3f4f6f0", "getting uint, value:dddddd0", "getting uint, value:8888880",
        "getting uint, value:aaaaaa0",                                   // texture 0
        "getting uint, value:3f03f0",  "getting uint, value:204f00",  "getting uint, value:ff000",  // texture 1
        "getting uint, value:0000",    "getting uint, value:0000",                                 // texture 2
        "getting uint, value:ff000",   "getting uint, value:ffffff0",                              // texture 3
        "getting uint, value:ff0ff0",                                                              // material 0
        "getting uint, value:64000",   "getting uint, value:18000",                                // object 1
        "getting uint, value:4000",    "getting uint, value:4000",    "getting uint, value:a000",
        "getting uint, value:6000",                                                                // object 3
    };
    // The pattern uses [0-9a-f]* rather than +, so a uint line with no hex digits still matches
    // and shows up as a difference.
    EXPECT_EQ(matches(out, std::regex("getting uint, value:[0-9a-f]*")), expected);
}
