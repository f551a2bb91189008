#include <cstdio>

#include "tools/vorn/commands.h"

int runPlay(int, char**) {
    std::fprintf(stderr, "vorn play: not available in this build yet\n");
    return 2;
}
