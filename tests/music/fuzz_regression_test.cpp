// Modules the fuzzer once broke the player with, kept as found. Each loads,
// then plays through the ring and mixBlock at the intro's rate and at the low
// rates the fuzzer uses; the sanitizer builds catch a stray access, and a
// hang shows as this test running into its time limit.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"

namespace {

namespace fs = std::filesystem;

struct Regression {
    const char* file;
    const char* whyItBroke;
};

constexpr Regression kRegressions[] = {
    {"no_channels_pattern_row.xm",
     "0 channels: the sequencer bound a reference to element 0 of a pattern's empty cell list"},
    {"pingpong_step_past_loop_hang.xm",
     "an 8-frame ping-pong loop played at a step of 2141 frames hung the mixer's segment loop"},
    {"envelope_x_backwards_overflow.xm",
     "envelope points whose x runs backwards: setting the envelope position overflowed int32 (102300 x -27492)"},
};

constexpr int32_t kRates[] = {44100, 8000, 1000};
constexpr int32_t kSeconds = 3;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FuzzRegressions, EachModuleLoadsAndPlaysItsSecondsAtEveryRate) {
    const fs::path folder = fs::path(VORN_SOURCE_DIR) / "tests/music/fuzz_regressions";
    for (const Regression& r : kRegressions) {
        SCOPED_TRACE(std::string(r.file) + ": " + r.whyItBroke);
        const std::vector<uint8_t> bytes = readFile(folder / r.file);
        ASSERT_FALSE(bytes.empty()) << "missing fixture";
        std::string error;
        std::unique_ptr<Song> song = loadSongBytes(bytes, r.file, error);
        ASSERT_NE(song, nullptr) << error;
        for (int32_t rate : kRates) {
            const std::vector<int16_t> pcm = renderSong(*song, rate, int64_t(rate) * kSeconds);
            EXPECT_EQ(pcm.size(), size_t(rate) * kSeconds * 2) << "at " << rate << " Hz";
        }
        EXPECT_TRUE(freeSong(std::move(song)));
    }
}

// Every file of the folder is in the table above, so none is left unplayed.
TEST(FuzzRegressions, EveryFixtureIsListed) {
    const fs::path folder = fs::path(VORN_SOURCE_DIR) / "tests/music/fuzz_regressions";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        bool listed = false;
        for (const Regression& r : kRegressions) listed = listed || name == r.file;
        EXPECT_TRUE(listed) << name << " is not in kRegressions";
    }
}

}  // namespace
