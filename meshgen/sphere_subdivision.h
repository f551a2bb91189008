#pragma once

class SceneObject;

// One subdivision pass over `object`'s faces and vertices: every face present
// at the start is split into four at its edge midpoints (not yet projected on
// the sphere). A midpoint reuses the last vertex in the list that lies within
// 0.0001 of it on every axis, and is appended only when none does, so faces
// that share an edge share its midpoint.
//
// The vertices must lie in the unit cube and the lists must have room for
// the pass (the sphere runs at most five).
void subdivisionPass(SceneObject& object);
