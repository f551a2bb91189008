// vorn-compose: writes the intro's song as an XM module.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/compose/song.h"
#include "tools/compose/xm_module.h"

namespace {

// The intro carries the song inside the program; this is the room it has.
constexpr size_t kSongBudgetBytes = 16384;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn-compose OUT.xm\n"
                 "\n"
                 "Writes the intro's song to OUT.xm: an XM module whose samples are\n"
                 "synthesised and whose patterns are written by this program. Every run\n"
                 "writes the same bytes. The song lives in data/song.xm.\n"
                 "\n"
                 "  --help  show this text\n");
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "vorn-compose: cannot create '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::fprintf(stderr, "vorn-compose: cannot write '%s': %s\n", path, std::strerror(written ? errno : writeError));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        usage(stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        if (argc == 1) std::fprintf(stderr, "vorn-compose: no output file given\n\n");
        else if (argc > 2) std::fprintf(stderr, "vorn-compose: one output file only\n\n");
        else std::fprintf(stderr, "vorn-compose: unknown option '%s'\n\n", argv[1]);
        usage(stderr);
        return 2;
    }
    const XmModule song = composeSong();
    const std::string error = checkXmModule(song);
    if (!error.empty()) {
        std::fprintf(stderr, "vorn-compose: the song is not a valid XM module: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = writeXmModule(song);
    if (bytes.size() > kSongBudgetBytes) {
        std::fprintf(stderr, "vorn-compose: the song takes %zu bytes, over its budget of %zu; nothing written\n",
                     bytes.size(), kSongBudgetBytes);
        return 1;
    }
    if (!writeFile(argv[1], bytes)) return 1;
    std::printf("wrote %s: %zu bytes, %d channels, %zu patterns, %zu instruments, %zu order positions\n", argv[1],
                bytes.size(), song.channels, song.patterns.size(), song.instruments.size(), song.orders.size());
    return 0;
}
