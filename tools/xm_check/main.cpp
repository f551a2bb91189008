// vorn-xm-check FILE.xm: whether the intro's player loads the module. The
// build runs it on the song it embeds, so that a song the intro would refuse
// at start-up ("Error loading song") stops the build instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "music/song_file.h"

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: vorn-xm-check FILE.xm\n\n"
                    "Loads FILE.xm with the intro's player. Exit status 0 when the player takes\n"
                    "it, 1 (with the loader's reason) when it refuses it, 2 for a wrong command\n"
                    "line.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vorn-xm-check FILE.xm\n");
        return 2;
    }
    std::string error;
    if (!loadSongFile(argv[1], error)) {
        std::fprintf(stderr, "vorn-xm-check: the intro's player refuses the song: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
