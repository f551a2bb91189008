#pragma once

#include "scene/view.h"
#include "scene_model/scene_object.h"

// Draws one frame of a view at scene time t: clears, sets the projection and
// the view's camera, then animates and draws each of its objects in order.
// The caller has set the viewport and the camera vectors.
void drawView(View& view, float t);

// Draws one object at its current transform with its material's state and
// textures; an object whose material or texture the scene lacks is skipped
// and reported once.
void drawObject(const SceneObject& object);
