#include <cstdio>

#include "tools/vorn/commands.h"

// Built in place of the capture command where FFmpeg's libraries were not
// found when the tool was built.
int runCapture(int, char**) {
    std::fprintf(stderr,
                 "vorn capture: not built into this vorn: FFmpeg's libraries (libavformat, libavcodec,\n"
                 "libswscale, libavutil) were not found when it was built. Install them (on Debian:\n"
                 "libavformat-dev libavcodec-dev libswscale-dev libavutil-dev) and build again.\n");
    return 1;
}
