#include <cstdio>

#include "tools/vorn/commands.h"

int runLog(int, char**) {
    std::fprintf(stderr, "vorn log: not available in this build yet\n");
    return 2;
}
