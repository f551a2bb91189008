#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tools/vorn/commands.h"

namespace {

constexpr int32_t kDefaultRate = 44100;
constexpr int32_t kMinimumRate = 8000;
constexpr int32_t kMaximumRate = 192000;
constexpr double kMaximumSeconds = 3600.0;
constexpr double kOnePassLimitSeconds = 1200.0;  // a song that never repeats a row stops here
constexpr int kWavHeaderBytes = 44;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn song OUT.wav [--seconds N] [--xm FILE] [--rate R]\n\n"
                 "Renders the song held in the program (or the XM module FILE) through the\n"
                 "player's sequencer and mixer, as fast as the processor allows, and writes it\n"
                 "as a 16-bit stereo WAV file. The frames are the ones the audio device would\n"
                 "play.\n\n"
                 "  --seconds N  render N seconds (up to 3600); without it the song plays once\n"
                 "               through, up to the first row it repeats (at most 20 minutes)\n"
                 "  --xm FILE    render FILE instead of the embedded song\n"
                 "  --rate R     output rate in Hz, 8000 to 192000 (default 44100)\n");
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(value);
}

void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

bool writeWav(const char* path, const std::vector<int16_t>& pcm, int32_t rate, std::string& error) {
    const auto dataBytes = uint32_t(pcm.size() * sizeof(int16_t));
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLe(header, kWavHeaderBytes - 8 + dataBytes, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(header, 16, 4);        // format chunk size
    putLe(header, 1, 2);         // PCM
    putLe(header, 2, 2);         // channels
    putLe(header, uint32_t(rate), 4);
    putLe(header, uint32_t(rate) * 4, 4);  // bytes per second
    putLe(header, 4, 2);         // block align
    putLe(header, 16, 2);        // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLe(header, dataBytes, 4);

    std::vector<uint8_t> samples;
    samples.reserve(dataBytes);
    for (int16_t s : pcm) putLe(samples, uint16_t(s), 2);

    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        error = std::string("cannot create '") + path + "': " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(samples.data(), 1, samples.size(), file) == samples.size();
    const int writeError = errno;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) error = std::string("cannot write '") + path + "': " + std::strerror(writeError);
    return ok;
}

}  // namespace

int runSong(int argc, char** argv) {
    const char* outPath = nullptr;
    const char* xmPath = nullptr;
    double seconds = 0;
    double rate = kDefaultRate;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            usage(stdout);
            return 0;
        }
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "--seconds") && hasValue) {
            if (!parseNumber(argv[++i], seconds) || seconds <= 0 || seconds > kMaximumSeconds) {
                std::fprintf(stderr, "vorn song: --seconds wants a number above 0 and up to 3600, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(arg, "--rate") && hasValue) {
            if (!parseNumber(argv[++i], rate) || rate != std::floor(rate) || rate < kMinimumRate ||
                rate > kMaximumRate) {
                std::fprintf(stderr, "vorn song: --rate wants a whole number of Hz from 8000 to 192000, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else if (!std::strcmp(arg, "--xm") && hasValue) {
            xmPath = argv[++i];
        } else if (arg[0] != '-' && outPath == nullptr) {
            outPath = arg;
        } else {
            std::fprintf(stderr, "vorn song: unexpected argument '%s'\n\n", arg);
            usage(stderr);
            return 2;
        }
    }
    if (outPath == nullptr) {
        std::fprintf(stderr, "vorn song: no output file given\n\n");
        usage(stderr);
        return 2;
    }

    std::string error;
    std::unique_ptr<Song> song;
    if (xmPath != nullptr) {
        song = loadSongFile(xmPath, error);
    } else if (songBytes().empty()) {
        error = "this build holds no song (data/song.xm is missing); give one with --xm FILE";
    } else {
        song = loadSongBytes(songBytes(), "the embedded song", error);
    }
    if (!song) {
        std::fprintf(stderr, "vorn song: %s\n", error.c_str());
        return 1;
    }

    const auto outputRate = int32_t(rate);
    const std::vector<int16_t> pcm =
        seconds > 0 ? renderSong(*song, outputRate, int64_t(std::llround(seconds * outputRate)))
                    : renderSongOnce(*song, outputRate, int64_t(kOnePassLimitSeconds * outputRate));
    freeSong(std::move(song));
    if (!writeWav(outPath, pcm, outputRate, error)) {
        std::fprintf(stderr, "vorn song: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %.3f s, %d Hz, 16-bit stereo\n", outPath, double(pcm.size() / 2) / outputRate, outputRate);
    return 0;
}
