/*
 * Loads scene bytes, the embedded ones or those from --scene, through the scene loader, so its
 * start-up log reaches stdout as the intro prints it. The load is then judged only by the problems
 * the loader recorded.
 */
#include <cstdint>
#include <cstdio>

#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "tools/vorn/commands.h"
#include "tools/vorn/scene_argument.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn log [--scene FILE]\n\n"
                 "Loads the embedded scene description (or the one in FILE: scene bytes, or a\n"
                 "scene source, which is compiled first) and prints the loader's start-up log,\n"
                 "exactly as the intro prints it. Problems in the data, and errors in a source,\n"
                 "are described on stderr and make the exit status non-zero.\n");
}

}  // namespace

int runLog(int argc, char** argv) {
    const char* scenePath = nullptr;
    const args::CommandLine line("vorn log", usage, {sceneOption(scenePath)});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;

    SceneFile scene;
    if (!readSceneArgument("log", scenePath, scene)) return 1;
    const std::vector<uint8_t>& bytes = scene.bytes;
    const char* source = scenePath ? scenePath : "the embedded scene";

    OperationRegistry registry;
    SceneLoadProblems problems;
    // The scene built here is not kept: only the log and the problems matter.
    loadScene(registry, bytes.data(), int32_t(bytes.size()), &problems);
    // The log is flushed first so that all of it is out before any message on stderr.
    std::fflush(stdout);
    if (problems.any()) {
        std::fprintf(stderr, "vorn log: %s: %s\n", source,
                     problems.stopped ? "the data is malformed; loading stopped early"
                                      : "operation records of unknown types were skipped");
        return 1;
    }
    return 0;
}
