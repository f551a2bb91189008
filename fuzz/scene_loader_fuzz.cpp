// Any bytes as scene data: the loader, each operation's parse of its own
// parameter bytes and the animation tracks it made must stay inside their
// records. Building textures and meshes is left out: sizes come straight from
// the data (a 65535 x 65535 canvas is legal), so a build measures memory, not
// safety.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scene_model/anim_track.h"
#include "scene/scene_loader.h"

namespace {

// Sample times across both shots (scene time runs 0.05 x seconds) and beyond.
constexpr float kTrackTimes[] = {0.0f, 0.37f, 0.75f, 1.5f, -1.0f};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const OperationRegistry registry;
    // The loader takes an int32 length; larger inputs are no scene data.
    if (size > size_t(INT32_MAX)) return 0;
    SceneLoadProblems problems;
    std::unique_ptr<Scene> scene = loadScene(registry, data, int32_t(size), &problems);
    if (!scene) __builtin_trap();  // a load always yields a scene, maybe empty

    float sum = 0.0f;
    for (const auto& object : scene->objects) {
        for (const auto& track : object->tracks) {
            if (!track) continue;
            for (float t : kTrackTimes) sum += track->evaluate(t);
        }
        for (const auto& operation : object->operations) sum += float(operation->typeId());
    }
    for (const auto& view : scene->views) {
        for (const auto& index : view->objectIndices) sum += float(index);
    }
    for (const auto& material : scene->materials) {
        if (scene->findTexture(material->texture1)) sum += 1.0f;
        if (scene->findTexture(material->texture2)) sum += 1.0f;
    }
    // Keeps the evaluations from being optimised away.
    volatile float sink = sum;
    (void)sink;
    return 0;
}
