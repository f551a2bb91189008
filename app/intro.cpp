/*
 * Loads and builds the embedded scene once at construction and publishes it; each frame then picks
 * a shot from t, puts that shot's fixed camera on the matching view and draws it.
 */
#include "app/intro.h"

#include "base/console_text.h"
#include "data/data.h"
#include "render/direct_gl.h"
#include "scene/operation_registry.h"
#include "scene/scene_drawing.h"
#include "scene/scene_loader.h"
#include "scene/scene_uploads.h"

namespace {

struct Camera {
    Vec3 eye, centre, up;
};
// The scene data carries no cameras: these two shots are all there is.
const Camera kShotCameras[2] = {
    {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}},
    {{0, -4, -14}, {0, 0, 0}, {0, 1, 0}},
};

}  // namespace

void clearWithoutView() { directgl::clearColourAndDepth(0.3f, 0.0f, 0.3f, 1.0f); }

Shot shotAt(float t) {
    // Before the cut the scene clock starts at 0, after it again from 0: t = 10 gives view 0 at
    // 0.5, t = 20 gives view 1 at (20 - 15) * 0.05 = 0.25.
    if (double(t) < kCutSeconds) return {0, float(double(t) * double(kSceneClockRate))};
    return {1, float((double(t) - kCutSeconds) * double(kSceneClockRate))};
}

Intro::Intro() {
    // The registry is only needed while loading.
    {
        OperationRegistry registry;
        std::span<const uint8_t> bytes = sceneBytes();
        scene = loadScene(registry, bytes.data(), int32_t(bytes.size()));
    }
    consoleText("initing intro!!\n");
    buildScene(*scene, *renderer());
    setScene(scene.get());
}

void Intro::render(float t) {
    directgl::viewport(0, 0, kViewportWidth, kViewportHeight);
    Shot shot = shotAt(t);
    // A scene with too few views only clears, rather than indexing past its list.
    if (shot.view >= scene->views.count()) {
        clearWithoutView();
        return;
    }
    View& view = *scene->views[shot.view];
    const Camera& camera = kShotCameras[shot.view];
    view.eye = camera.eye;
    view.centre = camera.centre;
    view.up = camera.up;
    drawView(view, shot.sceneTime);
}
