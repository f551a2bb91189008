#pragma once

class SceneObject;

// Fills `object`'s geometry lists by running its operations in list order,
// each with `target` set to the object: the first step of an object's build,
// without the renderer upload, for tools and tests that have no window.
void runOperations(SceneObject& object);
