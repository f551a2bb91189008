// Times the sphere's subdivision passes: its scan from the end of the list,
// which stops at the first (the last) match, against the full scan, from the
// icosahedron up to five levels. Prints milliseconds (best of several runs)
// and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "meshgen/mesh_operations.h"
#include "meshgen/sphere_subdivision.h"
#include "support/reference_subdivision.h"
#include "scene_model/scene_object.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Pass>
double bestMilliseconds(const SceneObject& start, int levels, int runs, Pass pass) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        std::unique_ptr<SceneObject> object = start.cloneGeometry();
        const auto begin = Clock::now();
        for (int level = 0; level < levels; ++level) pass(*object);
        const std::chrono::duration<double, std::milli> elapsed = Clock::now() - begin;
        best = std::min(best, elapsed.count());
    }
    return best;
}

}  // namespace

int main() {
    // A level-0 sphere of radius 1 is the icosahedron the passes start from
    // (its two log lines head the output).
    SceneObject icosahedron;
    Sphere sphere;
    sphere.radius = 1;
    sphere.levels = 0;
    sphere.target = &icosahedron;
    sphere.apply();

    std::printf( "%-6s %9s %9s %12s %12s %8s\n", "levels", "vertices", "faces", "scan ms", "sphere ms",
                 "ratio");
    for (int levels = 1; levels <= Sphere::kMaxLevels; ++levels) {
        const int runs = levels >= 5 ? 3 : 10;
        const double scan = bestMilliseconds(icosahedron, levels, runs, referenceSubdivisionPass);
        const double sphere = bestMilliseconds(icosahedron, levels, runs, subdivisionPass);
        std::unique_ptr<SceneObject> result = icosahedron.cloneGeometry();
        for (int level = 0; level < levels; ++level) subdivisionPass(*result);
        std::printf("%-6d %9d %9d %12.3f %12.3f %7.1fx\n", levels, result->vertices.count(),
                     result->faces.count(), scan, sphere, scan / sphere);
    }
    return 0;
}
