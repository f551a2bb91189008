/*
 * Runs an object's operations in list order, pointing each one's target at that object before it
 * applies.
 */
#include "meshgen/object_geometry.h"

#include "scene_model/operation.h"
#include "scene_model/scene_object.h"

void runOperations(SceneObject& object) {
    for (const auto& operation : object.operations) {
        operation->target = &object;
        operation->apply();
    }
}
