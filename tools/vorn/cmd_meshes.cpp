#include <cstdio>

#include "tools/vorn/commands.h"

int runMeshes(int, char**) {
    std::fprintf(stderr, "vorn meshes: not available in this build yet\n");
    return 2;
}
