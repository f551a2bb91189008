#include <cstdio>

#include "tools/vorn/commands.h"

int runSong(int, char**) {
    std::fprintf(stderr, "vorn song: not available in this build yet\n");
    return 2;
}
