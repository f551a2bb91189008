// The intro's frames, built and drawn exactly as the program does, compared
// with reference pictures that were looked at and believed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/gl_window.h"
#include "app/intro.h"
#include "platform/platform.h"
#include "render/direct_gl.h"
#include "render/gl/gl_renderer.h"
#include "scene/scene_drawing.h"
#include "tests/support/own_intro.h"
#include "tests/support/png_file.h"
#include "tests/support/unavailable.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const float kReferenceTimes[] = {1.0f, 5.0f, 12.5f, 14.0f, 15.5f, 20.0f, 27.3f, 29.0f};

std::string referencePath(float t) {
    char name[64];
    std::snprintf(name, sizeof name, "/tests/app/reference/frame-%g.png", double(t));
    return std::string(VORN_SOURCE_DIR) + name;
}

enum class Surface { Hidden, Window };

// One intro per test process (each test runs in a process of its own).
Intro* introFor(Surface surface, bool clientMemory) {
    static std::unique_ptr<GLRenderer> glRenderer;
    static std::unique_ptr<Intro> intro;
    if (intro) return intro.get();
    std::string error;
    if (surface == Surface::Hidden) {
        if (!platform::createHiddenGLContext(kWidth, kHeight, error)) return nullptr;
    } else if (!createGLWindow("hej", kWidth, kHeight, 32, false)) {
        return nullptr;
    }
    glRenderer = std::make_unique<GLRenderer>(clientMemory);
    setRenderer(glRenderer.get());
    intro = std::make_unique<Intro>();
    return intro.get();
}

// The frame as shown, top row first.
RgbaImage capture() {
    RgbaImage image{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4)};
    std::vector<uint8_t> bottomUp(image.pixels.size());
    directgl::readPixels(kWidth, kHeight, bottomUp.data());
    const size_t row = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * row], row, &image.pixels[size_t(y) * row]);
    // The screen shows no alpha; the pictures are kept opaque.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

RgbaImage frameAt(Intro& intro, float t) {
    intro.render(t);
    return capture();
}

// The software renderer is exact on one machine, but drivers round edges
// differently: a picture matches when it is close on average and only a few
// pixels differ noticeably.
void expectMatchesReference(const RgbaImage& frame, float t) {
    const std::string path = referencePath(t);
    if (std::getenv("VORN_UPDATE_REFERENCES")) {
        ASSERT_TRUE(writeRgbaPng(path, frame)) << path;
        return;
    }
    RgbaImage reference;
    ASSERT_TRUE(readRgbaPng(path, reference)) << "cannot read " << path;
    ASSERT_EQ(reference.pixels.size(), frame.pixels.size());
    double sum = 0;
    size_t farOff = 0;
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(frame.pixels[i + c]) - int(reference.pixels[i + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        farOff += worst > 24;
    }
    const double pixels = double(kWidth) * kHeight;
    EXPECT_LT(sum / (pixels * 3), 1.0) << "t = " << t;
    EXPECT_LT(double(farOff) / pixels, 0.005) << "t = " << t;
}

uint32_t rgbAt(const RgbaImage& image, size_t index) {
    const uint8_t* p = &image.pixels[index * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(IntroFrames, MatchTheReferencePicturesOfBothShots) {
    VORN_ONLY_WITH_OWN_SCENE();
    Intro* intro = introFor(Surface::Hidden, false);
    ASSERT_NE(intro, nullptr);
    for (float t : kReferenceTimes) expectMatchesReference(frameAt(*intro, t), t);
}

TEST(IntroFrames, ClientMemoryDrawsTheSamePictures) {
    VORN_ONLY_WITH_OWN_SCENE();
    Intro* intro = introFor(Surface::Hidden, true);
    ASSERT_NE(intro, nullptr);
    for (float t : kReferenceTimes) expectMatchesReference(frameAt(*intro, t), t);
}

TEST(IntroFrames, TheRealWindowShowsTheSamePictures) {
    VORN_ONLY_WITH_OWN_SCENE();
    if (!std::getenv("DISPLAY")) VORN_SKIP_UNAVAILABLE("needs a display for the real window");
    Intro* intro = introFor(Surface::Window, false);
    ASSERT_NE(intro, nullptr);
    platform::showWindow();
    for (float t : kReferenceTimes) expectMatchesReference(frameAt(*intro, t), t);
}

// Both cameras sit inside a sky sphere wound to face inwards: wherever
// nothing else is drawn the sky is. A sphere wound the other way would be
// culled and the clear colour would show through.
TEST(IntroFrames, SkySpheresLeaveNoClearColourVisible) {
    VORN_ONLY_WITH_OWN_SCENE();
    Intro* intro = introFor(Surface::Hidden, false);
    ASSERT_NE(intro, nullptr);
    View empty;
    drawView(empty, 0.0f);
    const uint32_t clear = rgbAt(capture(), 0);
    for (float t : {0.0f, 5.0f, 10.0f, 14.9f, 15.0f, 20.0f, 25.0f, 30.0f}) {
        RgbaImage frame = frameAt(*intro, t);
        size_t showing = 0;
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) showing += rgbAt(frame, i) == clear;
        EXPECT_EQ(showing, 0u) << "clear colour visible at t = " << t;
    }
}

TEST(IntroFrames, AViewWithNoObjectsClearsToPurple) {
    ASSERT_NE(introFor(Surface::Hidden, false), nullptr);
    View empty;
    drawView(empty, 0.0f);
    RgbaImage frame = capture();
    const uint8_t* p = &frame.pixels[(size_t(300) * kWidth + 400) * 4];
    EXPECT_NEAR(p[0], 0.3 * 255, 1.0);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 0.3 * 255, 1.0);
}

TEST(IntroFrames, SceneClocksDriveTheAnimatedObjects) {
    VORN_ONLY_WITH_OWN_SCENE();
    Intro* intro = introFor(Surface::Hidden, false);
    ASSERT_NE(intro, nullptr);
    SceneObject& bouncer = *intro->scene->objects[4];  // position z on a sine track
    struct Case {
        float t;
        double sceneTime;
    } cases[] = {{15.0f, 0.0}, {16.0f, 0.05}, {20.0f, 0.25}};
    for (const Case& c : cases) {
        intro->render(c.t);
        const float st = float(c.sceneTime);
        EXPECT_FLOAT_EQ(bouncer.position.z, float(10.0 * std::sin(40.0 * double(st)) - 5.0)) << "t = " << c.t;
    }
    // Shot 1 drives object 0's rotation x from 0.05 t.
    intro->render(10.0f);
    EXPECT_FLOAT_EQ(intro->scene->objects[0]->rotation.x,
                    float(20.0 * std::sin(2.0 * double(float(10.0 * double(0.05f))))));
}

}  // namespace
