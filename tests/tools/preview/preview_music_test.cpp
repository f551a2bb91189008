// The preview's song follows its moment: started there, restarted there when
// its file is saved, left playing when the saved file does not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "music/output.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tests/music/fake_audio_device.h"
#include "tools/preview/preview_music.h"

namespace {

namespace fs = std::filesystem;

// The one rate for the reference renders and the output, so a frame number means the same moment
// in both.
constexpr int32_t kRate = 44100;
constexpr double kMoment = 7.0;
// 7.0 s × 44100 = 308700 frames from the song's start.
constexpr int64_t kMomentFrame = int64_t(kMoment * kRate);
constexpr size_t kBpmOffset = 78;  // the header's default BPM

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A default-constructed iterator is the end, so this reads to end of file; a file that cannot
    // be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What the song of `bytes` plays from the moment on, for a ring's length.
std::vector<int16_t> renderedFromTheMoment(const std::vector<uint8_t>& bytes) {
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(bytes, "song", error);
    EXPECT_TRUE(song) << error;
    // The output is set for this rate before output.ringFrames is read on the next line.
    configureOutput(kRate);
    // Renders up to the moment plus one ring's length; the samples interleave two per frame, so
    // frame 308700 starts at sample 617400 and what is kept is ringFrames × 2 samples.
    std::vector<int16_t> pcm = renderSong(*song, kRate, kMomentFrame + output.ringFrames);
    // The song goes back to freeSong, which takes its ownership.
    freeSong(std::move(song));
    return std::vector<int16_t>(pcm.begin() + kMomentFrame * 2, pcm.end());
}

// The ring's blocks start at other frames than the render's: a last bit may
// round the other way in a few samples.
void expectRingIs(const std::vector<int16_t>& expected, const char* what) {
    // An ASSERT here ends only this helper, not the calling test.
    ASSERT_EQ(output.buffer.size(), expected.size()) << what;
    int worst = 0;
    // Both samples are promoted to int before the subtraction, so the difference cannot overflow
    // int16_t.
    for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(output.buffer[i] - expected[i]));
    EXPECT_LE(worst, 1) << what;
}

TEST(PreviewMusic, ASavedSongRestartsAtTheSameMomentAndABrokenOneLeavesTheLastPlaying) {
    const fs::path folder = fs::temp_directory_path() / "vorn-preview-music-test";
    fs::create_directories(folder);
    const std::string path = (folder / "song.xm").string();
    const std::vector<uint8_t> original = readAll(std::string(VORN_SOURCE_DIR) + "/data/song.xm");
    ASSERT_GT(original.size(), kBpmOffset);
    std::vector<uint8_t> faster = original;
    // The byte wraps modulo 256, so this raises the BPM by 20 only for a value of 235 or less.
    faster[kBpmOffset] = uint8_t(faster[kBpmOffset] + 20);
    // Both references are rendered before the PreviewMusic exists.
    const std::vector<int16_t> originalRing = renderedFromTheMoment(original);
    const std::vector<int16_t> fasterRing = renderedFromTheMoment(faster);

    save(path, original);
    // The device outlives the music in the block below, so its close count can be checked once the
    // music is destroyed.
    playertest::FakeAudioDevice device;
    {
        PreviewMusic music(path);
        std::string error;
        ASSERT_TRUE(music.load(error)) << error;
        ASSERT_TRUE(music.openDevice(device));
        music.follow(true, kMoment);
        EXPECT_EQ(device.starts, 1);
        expectRingIs(originalRing, "started at the moment");

        save(path, faster);
        // An engaged, empty string is a reload without error.
        EXPECT_EQ(music.reloadIfChanged(true, kMoment), std::string());
        EXPECT_EQ(device.starts, 2);
        expectRingIs(fasterRing, "the saved song at the same moment");
        // Kept to show that the refused reload below leaves this very song in the output.
        const Song* playing = output.song;

        // Only the first 100 bytes, a cut-off module that does not load.
        save(path, std::vector<uint8_t>(original.begin(), original.begin() + 100));
        const std::optional<std::string> refused = music.reloadIfChanged(true, kMoment);
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find(path), std::string::npos) << *refused;
        EXPECT_EQ(output.song, playing) << "the last good song goes on";
        EXPECT_EQ(device.starts, 2);

        music.follow(false, kMoment);
        EXPECT_EQ(output.song, nullptr) << "paused";
    }
    // Checked after the music's scope has ended.
    EXPECT_GE(device.closes, 1);
    fs::remove_all(folder);
}

}  // namespace
