#pragma once

#include "scene/view.h"

// Draws one frame of a view at scene time t: clears, sets the projection and
// the view's camera, then animates and draws each of its objects in order.
// The caller has set the viewport and the camera vectors.
void drawView(View& view, float t);
