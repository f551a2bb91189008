/*
 * Appends an object's geometry to the operation's target by handing the object to the target's
 * appendGeometry.
 */
#include "scene/operation.h"

#include "scene/scene_object.h"

void Operation::appendToTarget(SceneObject& object) { target->appendGeometry(object); }
