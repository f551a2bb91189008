// Seconds of audio rendered per CPU second: our mixer, libxmp and
// libopenmpt, each with linear interpolation at 44100 Hz, on the embedded
// song and the corpus songs, in one run. Each song plays once through (the
// length our player finds) and the others render the same number of frames.
//
// usage: player_bench [FILE.xm ...]   (default: the corpus songs)

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "song_files.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int64_t kMaxFrames = int64_t(kRate) * 600;
constexpr int kRepeats = 3;  // the best of three, to keep other load out
constexpr int kChunkFrames = 1024;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename Render>
double bestSeconds(Render render) {
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const double start = cpuSeconds();
        if (!render()) return -1;
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

double ours(const std::vector<uint8_t>& bytes, const std::string& name, int64_t& frames) {
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(bytes, name.c_str(), error);
    if (!song) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    frames = int64_t(renderSongOnce(*song, kRate, kMaxFrames).size() / 2);
    // As the output thread plays: the ring's prefill, then block after block
    // into the ring. The others render into a small buffer too, so no one
    // pays for keeping the whole song.
    const double s = bestSeconds([&] {
        configureOutput(kRate);
        if (!prepareSong(song.get())) return false;
        for (int64_t done = output.ringFrames; done < frames; done += output.blockFrames) mixBlock();
        stopSong(song.get());
        return true;
    });
    freeSong(std::move(song));
    return s;
}

double libxmp(std::vector<uint8_t>& bytes, int64_t frames) {
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), long(bytes.size())) != 0) {
        xmp_free_context(context);
        return -1;
    }
    std::vector<int16_t> buffer(size_t(kChunkFrames) * 2);
    const double s = bestSeconds([&] {
        xmp_start_player(context, kRate, 0);
        xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        for (int64_t done = 0; done < frames; done += kChunkFrames) {
            xmp_play_buffer(context, buffer.data(), kChunkFrames * 4, 0);
        }
        xmp_end_player(context);
        return true;
    });
    xmp_release_module(context);
    xmp_free_context(context);
    return s;
}

double libopenmpt(const std::vector<uint8_t>& bytes, int64_t frames) {
    std::vector<int16_t> buffer(size_t(kChunkFrames) * 2);
    return bestSeconds([&] {
        openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
        if (module == nullptr) return false;
        openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
        openmpt_module_set_repeat_count(module, -1);
        for (int64_t done = 0; done < frames; done += kChunkFrames) {
            openmpt_module_read_interleaved_stereo(module, kRate, kChunkFrames, buffer.data());
        }
        openmpt_module_destroy(module);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    const bool corpus = paths.empty();
    if (corpus) paths = benchsongs::corpusSongs();
    std::printf("%-18s %8s %12s %12s %12s %9s %9s\n", "song", "audio s", "vorn x", "libxmp x", "openmpt x",
                "/libxmp", "/openmpt");
    auto row = [](const std::string& name, std::vector<uint8_t> bytes) {
        int64_t frames = 0;
        const double a = ours(bytes, name, frames);
        const double b = libxmp(bytes, frames);
        const double c = libopenmpt(bytes, frames);
        const double audio = double(frames) / kRate;
        std::printf("%-18s %8.1f %12.0f %12.0f %12.0f %8.2fx %8.2fx\n", name.c_str(), audio, audio / a,
                    b > 0 ? audio / b : 0.0, c > 0 ? audio / c : 0.0, b > 0 ? b / a : 0.0, c > 0 ? c / a : 0.0);
    };
    if (corpus) row("(embedded song)", {songBytes().begin(), songBytes().end()});
    for (const std::string& path : paths) row(benchsongs::fileName(path), benchsongs::readBytes(path));
    return 0;
}
