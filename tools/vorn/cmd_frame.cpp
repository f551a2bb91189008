#include <cstdio>

#include "tools/vorn/commands.h"

int runFrame(int, char**) {
    std::fprintf(stderr, "vorn frame: not available in this build yet\n");
    return 2;
}
