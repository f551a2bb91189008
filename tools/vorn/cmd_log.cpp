#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/data.h"
#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "tools/vorn/commands.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn log [--scene FILE]\n\n"
                 "Loads the embedded scene description (or the one in FILE) and prints the\n"
                 "loader's start-up log, exactly as the intro prints it. Problems in the data\n"
                 "are described on stderr and make the exit status non-zero.\n");
}

// The whole file, or false with a message naming the file.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "vorn log: cannot open '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "vorn log: cannot read '%s': %s\n", path, std::strerror(error));
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        std::fprintf(stderr, "vorn log: '%s' is too large for a scene description (%zu bytes)\n", path,
                     bytes.size());
        return false;
    }
    return true;
}

}  // namespace

int runLog(int argc, char** argv) {
    const char* scenePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--scene")) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "vorn log: --scene needs a FILE\n");
                return 2;
            }
            scenePath = argv[++i];
            continue;
        }
        std::fprintf(stderr, "vorn log: unexpected argument '%s'\n\n", argv[i]);
        usage(stderr);
        return 2;
    }

    std::vector<uint8_t> fileBytes;
    std::span<const uint8_t> bytes = sceneBytes();
    const char* source = "the embedded scene";
    if (scenePath) {
        if (!readFile(scenePath, fileBytes)) return 1;
        bytes = fileBytes;
        source = scenePath;
    }

    OperationRegistry registry;
    SceneLoadProblems problems;
    loadScene(registry, bytes.data(), int32_t(bytes.size()), &problems);
    std::fflush(stdout);
    if (problems.any()) {
        std::fprintf(stderr, "vorn log: %s: %s\n", source,
                     problems.stopped ? "the data is malformed; loading stopped early"
                                      : "operation records of unknown types were skipped");
        return 1;
    }
    return 0;
}
