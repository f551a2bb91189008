/*
 * Runs loadScene with stdout and stderr captured, returning the scene, its problems and both
 * outputs together; overloads take a pointer and length, a Bytes buffer, or bytes alone with a
 * default-built registry.
 */
#pragma once

#include <memory>
#include <string>

#include "tests/support/console.h"
#include "scene/scene_loader.h"
#include "scene_bytes.h"

// A load with what it printed on stdout and stderr.
struct CapturedLoad {
    std::unique_ptr<Scene> scene;
    SceneLoadProblems problems;
    std::string out;
    std::string err;
};

inline CapturedLoad load(const OperationRegistry& registry, const uint8_t* data, int32_t total) {
    CapturedLoad loaded;
    loaded.err = stderrOf([&] {
        // The stdout capture is nested in the stderr one, so a single load run fills both strings.
        loaded.out = stdoutOf([&] { loaded.scene = loadScene(registry, data, total, &loaded.problems); });
    });
    return loaded;
}

inline CapturedLoad load(const OperationRegistry& registry, const Bytes& data) {
    return load(registry, data.data(), int32_t(data.size()));
}

// With the real operation classes.
inline CapturedLoad load(const Bytes& data) {
    // Static, so one registry is built on first use and shared by every later call.
    static const OperationRegistry registry;
    return load(registry, data);
}
