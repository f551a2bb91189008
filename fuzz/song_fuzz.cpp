// Any bytes as an XM module, loaded through the memory-file hooks as the
// intro loads its song. A module the loader accepts is then played for a few
// seconds through the ring and mixBlock, so the sequencer, the effects and
// the mixer meet hostile patterns, envelopes and sample loops too.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"

namespace {

// Low rates keep an execution short (the ring alone is two seconds of
// frames) and give resampling steps of many frames per output frame, so loop
// boundaries are crossed several times in one step; low notes still give
// steps below one frame. The rate follows the input's length so that a saved
// crash replays as found.
constexpr int32_t kRates[] = {1000, 2000, 4000, 8000};
constexpr int32_t kPlaySeconds = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(std::span<const uint8_t>(data, size), "fuzz input", error);
    if (!song) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const int32_t rate = kRates[size % std::size(kRates)];
    renderSongOnce(*song, rate, int64_t(rate) * kPlaySeconds);
    freeSong(std::move(song));
    return 0;
}
