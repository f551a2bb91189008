#pragma once

#include <vector>

#include "math/vec3.h"

// A camera timeline, as a scene source may give one: shots in order of start
// time, each showing one of the scene's views from its own camera. A shot's
// scene clock starts at 0 at the shot's start and runs at `clockRate` times
// real time.
struct CameraShot {
    float start = 0.0f;  // seconds from the start of the run
    int view = 0;        // position in the scene's `views`
    Vec3 eye{0, 0, -5};
    Vec3 centre{0, 0, 0};
    Vec3 up{0, 1, 0};
    float clockRate = 0.05f;
};

struct Timeline {
    std::vector<CameraShot> shots;
    float end = 30.0f;  // seconds: the run ends here
};

// The intro's own timeline: view 0 from 0 s, view 1 from 15 s, 30 s in all,
// both at 1/20 of real time.
Timeline introTimeline();

// The shot showing at `t` (the last one starting at or before t, the first
// before any start; null for a timeline without shots) and its scene time,
// computed in double as the intro does, so that the intro's timeline gives
// the intro's frames.
struct TimelinePosition {
    const CameraShot* shot = nullptr;
    int index = -1;
    float sceneTime = 0.0f;
};
TimelinePosition positionAt(const Timeline& timeline, float t);
