#pragma once

#include <cstdint>
#include <memory>

#include "scene/operation_registry.h"
#include "scene/scene.h"

// What a load could not take from the data, for callers that must tell a
// clean load from a partial one. Each problem is also described on stderr.
struct SceneLoadProblems {
    // A chunk or record ran past the end of its data; that chunk and all
    // after it were left out.
    bool stopped = false;
    // Operation records whose type no prototype has; each was left out.
    int32_t skippedOperations = 0;

    bool any() const { return stopped || skippedOperations > 0; }
};

// Walks the `total` bytes of scene data at `data`, printing the start-up log,
// and returns the records in a new Scene. Nothing outside those bytes is
// read: malformed data yields the chunks read before the fault.
std::unique_ptr<Scene> loadScene(const OperationRegistry& registry, const uint8_t* data, int32_t total,
                                 SceneLoadProblems* problems = nullptr);
