#include <cstdio>

#include "tools/vorn/commands.h"

int runTextures(int, char**) {
    std::fprintf(stderr, "vorn textures: not available in this build yet\n");
    return 2;
}
