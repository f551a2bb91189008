/*
 * Builds the intro's fixed two-shot timeline and finds which shot is showing at a given time,
 * together with that shot's scene clock.
 */
#include "scene/timeline.h"

#include <cstddef>

Timeline introTimeline() {
    Timeline timeline;
    timeline.shots.push_back({0.0f, 0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.05f});
    timeline.shots.push_back({15.0f, 1, {0, -4, -14}, {0, 0, 0}, {0, 1, 0}, 0.05f});
    timeline.end = 30.0f;
    return timeline;
}

TimelinePosition positionAt(const Timeline& timeline, float t) {
    TimelinePosition position;
    if (timeline.shots.empty()) return position;
    int index = 0;
    // Index 0 is the default, so a time before every start still picks the first shot. Example: t
    // = 20 on the intro's timeline picks shot 1.
    for (int i = 1; i < int(timeline.shots.size()); ++i) {
        if (double(timeline.shots[std::size_t(i)].start) <= double(t)) index = i;
    }
    const CameraShot& shot = timeline.shots[std::size_t(index)];
    position.shot = &shot;
    position.index = index;
    double elapsed = double(t) - double(shot.start);
    // Clamped so a time before the first shot's start gives scene time 0. For t = 20 on the intro,
    // elapsed is 5, so the scene time is 0.25.
    if (elapsed < 0) elapsed = 0;
    position.sceneTime = float(elapsed * double(shot.clockRate));
    return position;
}
