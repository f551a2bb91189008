#include "meshgen/object_geometry.h"

#include "scene_base/operation.h"
#include "scene_base/scene_object.h"

void runOperations(SceneObject& object) {
    for (const auto& operation : object.operations) {
        operation->target = &object;
        operation->apply();
    }
}
