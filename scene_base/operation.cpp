/*
 * Passes a built object's geometry to `target`, which must be non-null.
 */
#include "scene_base/operation.h"

#include "scene_base/scene_object.h"

void Operation::appendToTarget(SceneObject& object) { target->appendGeometry(object); }
