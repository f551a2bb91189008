// Building whole textures: layers into the scratch canvas, blending, and the
// four textures of the embedded scene.
#include <gtest/gtest.h>

#include "data/data.h"
#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "texgen/noise.h"
#include "texgen/texture_def.h"
#include "texgen/texture_operations.h"
#include "texgen_fixtures.h"
#include "tests/support/own_intro.h"

namespace {

TextureLayer* addLayer(TextureDef& texture, uint32_t blendMode) {
    TextureLayer* layer = texture.layers.emplace();
    layer->blendMode = blendMode;
    return layer;
}

std::unique_ptr<Checker> solid(Pixel colour) {
    auto checker = std::make_unique<Checker>();
    checker->colourA = checker->colourB = colour;
    return checker;
}

TEST(TextureBuild, NoLayersGiveTransparentBlack) {
    TextureDef texture;
    texture.width = 4;
    texture.height = 2;
    texture.build();
    EXPECT_EQ(texture.canvas->width, 4);
    EXPECT_EQ(texture.canvas->height, 2);
    EXPECT_EQ(pixelsOf(*texture.canvas), std::vector<Pixel>(8, 0));
}

TEST(TextureBuild, ScratchCarriesOverBetweenLayers) {
    // Layer 0 draws into the scratch canvas but its mode 7 leaves the result
    // alone; layer 1 inverts what layer 0 left and replaces the result.
    TextureDef texture;
    texture.width = 2;
    texture.height = 2;
    addLayer(texture, 7)->operations.append(solid(0x80102030));
    addLayer(texture, 0)->operations.append(std::make_unique<Invert>());
    texture.build();
    EXPECT_EQ(pixelsOf(*texture.canvas), std::vector<Pixel>(4, 0x00EFDFCF));
}

TEST(TextureBuild, LayersBlendInOrderIntoTheResult) {
    TextureDef texture;
    texture.width = 3;
    texture.height = 1;
    addLayer(texture, 0)->operations.append(solid(0x40C86432));
    addLayer(texture, 2)->operations.append(solid(0x10646464));  // result minus scratch
    addLayer(texture, 1)->operations.append(solid(0x20101010));
    addLayer(texture, 3)->operations.append(solid(0xFF808080));
    texture.build();
    // (0x40C86432 - 0x10646464) = 0x30640000, + 0x20101010 = 0x50741010,
    // then x 128 / 256 with alpha 0.
    EXPECT_EQ(pixelsOf(*texture.canvas), std::vector<Pixel>(3, 0x003A0808));
}

uint64_t fnv1a(const Canvas& canvas) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(canvas.pixels.get());
    for (size_t i = 0; i < size_t(canvas.pixelCount()) * 4; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// The clouds draw from the runtime's random sequence in data order, so the
// textures are built together from the state at program start.
TEST(TextureBuild, EmbeddedSceneTexturesArePinned) {
    VORN_ONLY_WITH_OWN_SCENE();
    OperationRegistry registry;
    SceneLoadProblems problems;
    testing::internal::CaptureStdout();
    const std::unique_ptr<Scene> scene = loadScene(registry, sceneBytes().data(), int32_t(sceneBytes().size()), &problems);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(problems.any());
    ASSERT_EQ(scene->textures.count(), 4);

    // Looked at as images: 0 clouds under a white light spot, 1 reddish
    // clouds in three octave bands with an emboss, 2 black, 3 a red and
    // white checkerboard of 32-pixel squares.
    const struct {
        int32_t size;
        uint64_t hash;
    } expected[] = {
        {256, 0x8ada63337dbb1f79ull},
        {512, 0x08f6ad2e919e24bcull},
        {256, 0x9c735bed0a722325ull},
        {256, 0xcfef9b7868322325ull},
    };
    restartNoise();
    for (int32_t i = 0; i < 4; ++i) {
        TextureDef& texture = *scene->textures[i];
        texture.build();
        EXPECT_EQ(texture.canvas->width, expected[i].size);
        EXPECT_EQ(texture.canvas->height, expected[i].size);
        EXPECT_EQ(fnv1a(*texture.canvas), expected[i].hash) << "texture " << i << " hash " << std::hex
                                                           << fnv1a(*texture.canvas);
    }
    EXPECT_EQ(scene->textures[3]->canvas->at(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(scene->textures[3]->canvas->at(32, 0), 0x000000FFu);
}

}  // namespace
