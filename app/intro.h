#pragma once

#include <memory>

#include "app/frame_loop.h"
#include "scene/scene.h"

// The intro: its construction loads and builds the embedded scene; `render`
// is the camera timeline, called once per frame.
class Intro final : public RenderCallback {
public:
    Intro();
    void render(float t) override;

    std::unique_ptr<Scene> scene;
};

constexpr int kViewportWidth = 800;
constexpr int kViewportHeight = 600;

// What a frame shows when its shot names a view the scene lacks: the clear
// colour of every view, and nothing on it.
void clearWithoutView();

constexpr double kCutSeconds = 15.0;
constexpr float kSceneClockRate = 0.05f;  // scene time runs at 1/20 of real time

// Which view and scene time a frame at t shows: view 0 from the start, view 1
// from the cut on, whose scene clock starts again from 0.
struct Shot {
    int view;
    float sceneTime;
};
Shot shotAt(float t);
