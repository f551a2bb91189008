// A scene built again in the same process draws what its first build drew:
// the noise from its start, the GL state of a fresh context, nothing left of
// the scene before; and a file that does not load leaves the last good scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/timeline_frame.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/direct_gl.h"
#include "tools/preview/preview_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<uint8_t> frameAt(const PreviewScene& scene, float t) {
    renderTimelineFrame(scene.timeline(), t);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    directgl::readPixels(kWidth, kHeight, pixels.data());
    return pixels;
}

void save(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(PreviewScene, ASceneBuiltAgainDrawsAsItsFirstBuildAndABrokenOneLeavesTheLastGood) {
    std::string error;
    ASSERT_TRUE(platform::createHiddenGLContext(kWidth, kHeight, error)) << error;
    const fs::path folder = fs::temp_directory_path() / "vorn-preview-scene-gltest";
    fs::create_directories(folder);
    const std::string path = (folder / "scene.bin").string();
    const std::vector<uint8_t> original(sceneBytes().begin(), sceneBytes().end());
    std::vector<uint8_t> changed = original;
    changed[0x17] ^= 0x80;  // texture 0's first colour: the tube's chrome

    save(path, original);
    PreviewScene scene(path);
    ASSERT_TRUE(scene.load(error)) << error;
    EXPECT_FALSE(scene.reloadIfChanged()) << "nothing saved yet";
    const std::vector<uint8_t> first = frameAt(scene, 5.0f);

    save(path, changed);
    ASSERT_EQ(scene.reloadIfChanged(), std::string());
    EXPECT_NE(frameAt(scene, 5.0f), first) << "the changed scene is not shown";

    save(path, original);
    ASSERT_EQ(scene.reloadIfChanged(), std::string());
    EXPECT_EQ(scene.builds(), 3);
    EXPECT_TRUE(frameAt(scene, 5.0f) == first) << "a third build draws other pixels than the first";

    save(path, std::span<const uint8_t>(original).first(300));
    const std::optional<std::string> refused = scene.reloadIfChanged();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(path + ": the scene data is malformed"), std::string::npos) << *refused;
    EXPECT_EQ(scene.builds(), 3);
    EXPECT_TRUE(frameAt(scene, 5.0f) == first) << "the last good scene is not what is drawn";

    fs::remove(path);
    const std::optional<std::string> missing = scene.reloadIfChanged();
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find(path), std::string::npos) << *missing;
    EXPECT_TRUE(frameAt(scene, 5.0f) == first);
    fs::remove_all(folder);
}

}  // namespace
