#include "meshgen/object_geometry.h"

#include "scene/operation.h"
#include "scene/scene_object.h"

void runOperations(SceneObject& object) {
    for (const auto& operation : object.operations) {
        operation->target = &object;
        operation->apply();
    }
}
