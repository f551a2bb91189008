/*
 * Renders an XM song, either the one embedded in the program or one given with --xm, into a 16-bit
 * stereo WAV file through the player's own renderer. runSong first hands a leading "check" to
 * runSongCheck, then parses the output path, duration and rate, loads the song through
 * songToRender and opens the WavWriter. writeSong then streams the song into the writer one block
 * at a time. The song is freed before wav.finish, and the summary line is printed from the frame
 * count the writer reports.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tools/media/wav_writer.h"
#include "tools/args/args.h"
#include "tools/vorn/commands.h"

namespace {

constexpr int32_t kDefaultRate = 44100;
constexpr int32_t kMinimumRate = 8000;
constexpr int32_t kMaximumRate = 192000;
// Upper bound for --seconds, enforced in the option's parser in runSong.
constexpr double kMaximumSeconds = 3600.0;
constexpr double kOnePassLimitSeconds = 1200.0;  // a song that never repeats a row stops here
// One block holds 4096 stereo frames, so 8192 interleaved int16 samples (16 KiB) are reused for
// the whole render.
constexpr int32_t kBlockFrames = 4096;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn song OUT.wav [--seconds N] [--xm FILE] [--rate R]\n"
                 "       vorn song check FILE.xm [--all]   (see vorn song check --help)\n\n"
                 "Renders the song held in the program (or the XM module FILE) through the\n"
                 "player's sequencer and mixer, as fast as the processor allows, and writes it\n"
                 "as a 16-bit stereo WAV file. The frames are the ones the audio device would\n"
                 "play.\n\n"
                 "  --seconds N  render N seconds (up to 3600); without it the song plays once\n"
                 "               through, up to the first row it repeats (at most 20 minutes)\n"
                 "  --xm FILE    render FILE instead of the embedded song\n"
                 "  --rate R     output rate in Hz, 8000 to 192000 (default 44100)\n\n"
                 "An output file named 'check' is written as './check'.\n");
}

// Refuses, beyond what readNumber does, a value strtod rounds to a subnormal
// (ERANGE), as this command always has.
bool readSongNumber(const char* text, double& value) {
    // errno is cleared first so that only a range error raised during this parse refuses the
    // value, not one left over from an earlier call.
    errno = 0;
    return args::readNumber(text, value) && errno == 0;
}

// The module in `xmPath`, or the embedded song when it is null.
std::unique_ptr<Song> songToRender(const char* xmPath, std::string& error) {
    if (xmPath != nullptr) return loadSongFile(xmPath, error);
    if (songBytes().empty()) {
        error = "this build holds no song (data/song.xm is missing); give one with --xm FILE";
        return nullptr;
    }
    return loadSongBytes(songBytes(), "the embedded song", error);
}

// `seconds` of the song, or (at 0) once through. Mixed and written block by
// block: memory stays flat whatever the length.
bool writeSong(Song& song, int32_t rate, double seconds, WavWriter& wav, std::string& error) {
    // Frame target rounded from seconds times rate, e.g. 2.5 s at 44100 Hz gives 110250 frames;
    // with seconds 0 the cap is 1200 × 44100 = 52,920,000 frames.
    const int64_t frames = int64_t(std::llround((seconds > 0 ? seconds : kOnePassLimitSeconds) * rate));
    // The third argument is true only in once-through mode, that is when no --seconds was given.
    SongRenderer renderer(song, rate, seconds <= 0);
    std::vector<int16_t> block(size_t(kBlockFrames) * 2);
    while (renderer.framesRendered() < frames) {
        // The last block is trimmed to what remains: 110250 frames are 26 full blocks (106496) and
        // then 3754.
        const auto want = int32_t(std::min<int64_t>(kBlockFrames, frames - renderer.framesRendered()));
        const int32_t got = renderer.render(block.data(), want);
        if (!wav.write(block.data(), got, error)) return false;
        // A block shorter than asked ends the render; the frames it did give have already been
        // written above.
        if (got < want) break;
    }
    return true;
}

}  // namespace

int runSong(int argc, char** argv) {
    // "check" as the first word goes to the check command with argv shifted so that "check"
    // becomes its argv[0], which is why an output file of that name must be written './check'.
    if (argc > 1 && !std::strcmp(argv[1], "check")) return runSongCheck(argc - 1, argv + 1);
    const char* outPath = nullptr;
    const char* xmPath = nullptr;
    double seconds = 0;
    // Kept as a double so the --rate parser can refuse fractions with floor; it is cast to int32
    // only once it is in range.
    double rate = kDefaultRate;
    const args::CommandLine line(
        "vorn song", usage,
        {args::value("--seconds", "a number above 0 and up to 3600",
                     [&](const char* text) {
                         // Seconds must be in (0, 3600]; when the option is absent it stays 0,
                         // which writeSong reads as once through.
                         return readSongNumber(text, seconds) && seconds > 0 && seconds <= kMaximumSeconds;
                     }),
         args::value("--rate", "a whole number of Hz from 8000 to 192000",
                     [&](const char* text) {
                         // "22050" passes; "22050.5" fails the floor test and "7999" fails the
                         // range.
                         return readSongNumber(text, rate) && rate == std::floor(rate) && rate >= kMinimumRate &&
                                rate <= kMaximumRate;
                     }),
         args::text("--xm", xmPath)},
        {args::required(outPath, "no output file given")});
    int status = 0;
    // On false, parse has already set the exit status, which is returned unchanged.
    if (!args::parse(line, argc, argv, status)) return status;

    std::string error;
    std::unique_ptr<Song> song = songToRender(xmPath, error);
    if (!song) {
        std::fprintf(stderr, "vorn song: %s\n", error.c_str());
        return 1;
    }
    const auto outputRate = int32_t(rate);
    WavWriter wav;
    // The && means writeSong never runs when open fails, and error keeps the first failure's
    // message.
    const bool ok = wav.open(outPath, outputRate, error) && writeSong(*song, outputRate, seconds, wav, error);
    // The song is freed whether or not writing succeeded, before the file is finished.
    freeSong(std::move(song));
    // finish is reached only when everything before succeeded, so an earlier error is never
    // overwritten by its message.
    if (!ok || !wav.finish(error)) {
        std::fprintf(stderr, "vorn song: %s\n", error.c_str());
        return 1;
    }
    // Length comes from frames actually written, e.g. 52,920,000 frames at 44100 Hz prints
    // 1200.000 s.
    std::printf("%s: %.3f s, %d Hz, 16-bit stereo\n", outPath, double(wav.framesWritten()) / outputRate, outputRate);
    return 0;
}
