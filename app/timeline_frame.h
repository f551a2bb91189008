#pragma once

#include "scene/timeline.h"

// Draws the frame at t of the published scene (scene()) along a camera
// timeline: the shot at t shows its view from its own camera at the shot's
// scene time. With introTimeline() this is the intro's frame. A shot naming a
// view the scene lacks, or a timeline without shots, shows the clear colour.
void renderTimelineFrame(const Timeline& timeline, float t);
