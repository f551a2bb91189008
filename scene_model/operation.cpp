/*
 * Passes a built object's geometry to `target`, which must be non-null.
 */
#include "scene_model/operation.h"

#include "scene_model/scene_object.h"

void Operation::appendToTarget(SceneObject& object) { target->appendGeometry(object); }
