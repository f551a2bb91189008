// vorn-compose: writes the intro's song, or the example song, as an XM module.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/args/args.h"
#include "tools/compose/example_song.h"
#include "tools/compose/song.h"
#include "tools/compose/xm_module.h"

namespace {

// The intro carries the song inside the program; this is the room it has.
constexpr size_t kSongBudgetBytes = 16384;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn-compose [--example] OUT.xm\n"
                 "\n"
                 "Writes the intro's song to OUT.xm: an XM module whose samples are\n"
                 "synthesised and whose patterns are written by this program. Every run\n"
                 "writes the same bytes. The song lives in data/song.xm.\n"
                 "\n"
                 "  --example  write the example song instead (examples/song.xm), made of\n"
                 "             the same instruments\n"
                 "  --help     show this text\n");
}

// Opens with "wb", so an existing file is truncated.
bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "vorn-compose: cannot create '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved right after fwrite because fclose may overwrite it; the message reports the
    // write's reason when the write failed and otherwise the close's.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::fprintf(stderr, "vorn-compose: cannot write '%s': %s\n", path, std::strerror(written ? errno : writeError));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool example = false;
    const char* outPath = nullptr;
    args::CommandLine line("vorn-compose", usage, {args::flag("--example", example)},
                           {args::required(outPath, "no output file given")});
    line.unknownOption = "unknown option '%s'";
    // With one required word and no rest, any second word ends here; "vorn-compose a.xm b.xm"
    // reports b.xm.
    line.extraWord = "one output file only ('%s' is another)";
    // --help counts only as the sole argument; anywhere else it is reported as an unknown option.
    line.helpAlone = true;
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    const XmModule song = example ? composeExampleSong() : composeSong();
    const std::string error = checkXmModule(song);
    // A non-empty message means the module failed the check, and then nothing is encoded or
    // written.
    if (!error.empty()) {
        std::fprintf(stderr, "vorn-compose: the song is not a valid XM module: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = writeXmModule(song);
    // The budget is checked on the encoded bytes before the file is opened, so an over-budget song
    // leaves any existing OUT.xm untouched.
    if (bytes.size() > kSongBudgetBytes) {
        std::fprintf(stderr, "vorn-compose: the song takes %zu bytes, over its budget of %zu; nothing written\n",
                     bytes.size(), kSongBudgetBytes);
        return 1;
    }
    if (!writeFile(outPath, bytes)) return 1;
    std::printf("wrote %s: %zu bytes, %d channels, %zu patterns, %zu instruments, %zu order positions\n", outPath,
                bytes.size(), song.channels, song.patterns.size(), song.instruments.size(), song.orders.size());
    return 0;
}
