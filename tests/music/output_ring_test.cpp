// The output: block and ring sizes, frames per tick, how ticks fall into
// blocks, the play-position arithmetic, and playback through a device whose
// position the test moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "data/data.h"
#include "fake_audio_device.h"
#include "music/file_hooks.h"
#include "music/memory_file.h"
#include "music/mixer.h"
#include "music/output.h"
#include "music/sequencer.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "player_fixture.h"

namespace {

using playertest::FakeAudioDevice;

TEST(OutputSizes, BlocksAndRingFollowTheRate) {
    struct Case {
        int32_t rate, blockFrames, ringFrames, rampFrames;
    };
    const Case cases[] = {
        {44100, 884, 88400, 128},
        {48000, 960, 96000, 139},
        {22050, 444, 44400, 64},
    };
    for (const Case& c : cases) {
        configureOutput(c.rate);
        EXPECT_EQ(output.blockFrames, c.blockFrames) << c.rate;
        EXPECT_EQ(output.ringFrames, c.ringFrames) << c.rate;
        EXPECT_EQ(mixer.rampFrames, c.rampFrames) << c.rate;
        EXPECT_EQ(output.ringFrames / output.blockFrames, 100);
    }
}

TEST(OutputSizes, FramesPerTickFromTheBpm) {
    const std::pair<int32_t, int32_t> cases[] = {{125, 882}, {130, 848}, {32, 3445}, {255, 432}};
    configureOutput(44100);
    for (auto [bpm, frames] : cases) {
        Playback position;
        setBpm(position, bpm);
        EXPECT_EQ(position.bpm, bpm);
        EXPECT_EQ(position.samplesPerTick, frames) << "BPM " << bpm;
    }
    EXPECT_EQ(framesPerTick(48000, 125), 960);
}

TEST(OutputSizes, PlayPositionToBlock) {
    configureOutput(44100);
    const std::pair<uint64_t, int32_t> cases[] = {
        {0, 0},
        {4 * 883, 0},
        {4 * 884, 1},
        {2 * 353600 + 4 * 900, 1},  // frame 900 of the third pass round the ring
        {353600 - 4, 99},
        {uint64_t(1) << 40, int32_t(((uint64_t(1) << 38) % 88400) / 884)},
    };
    for (auto [bytes, block] : cases) EXPECT_EQ(playBlockAt(bytes), block) << bytes << " bytes";
}

// Records, at every tick, how many frames the mix had produced: voice 0
// plays a silent loop at one frame per frame, so its position counts them.
std::vector<uint32_t> tickFrames;
Sample countingSample;
TickHandler innerTick = nullptr;

void recordingTick(const Song& song, Playback& position) {
    tickFrames.push_back(mixer.voices[0].position);
    if (innerTick != nullptr) innerTick(song, position);
    mixer.voices[0].sample = &countingSample;
    mixer.voices[0].stepInteger = 1;
    mixer.voices[0].stepFraction = 0;
}

class OutputTicks : public ::testing::Test {
protected:
    void SetUp() override {
        countingSample = playertest::makeSample(std::vector<int16_t>(1 << 20, 0), kLoopForward, 0, 1 << 20);
        tickFrames.clear();
        configureOutput(44100);
    }
    void TearDown() override { playback.tickHandler = songTick; }
};

TEST_F(OutputTicks, TicksFallEvery882FramesAcross884FrameBlocks) {
    Song song;
    song.defaultBpm = 125;
    song.defaultTempo = 6;
    playback.tickHandler = recordingTick;
    innerTick = nullptr;
    ASSERT_TRUE(prepareSong(&song));  // mixes the whole ring
    ASSERT_GE(tickFrames.size(), 3u);
    // Block 0 holds tick starts at its frames 0 and 882, block 1 at its 880.
    EXPECT_EQ(tickFrames[0], 0u);
    EXPECT_EQ(tickFrames[1], 882u);
    EXPECT_EQ(tickFrames[2], 884u + 880u);
    EXPECT_EQ(tickFrames.size(), size_t((88400 + 881) / 882)) << "every tick of the ring, once";
    EXPECT_EQ(output.writeBlock, 0) << "the whole ring, once";
    EXPECT_EQ(playback.samplesLeftInTick, 882 * int32_t(tickFrames.size()) - 88400);
    stopSong(&song);
}

TEST_F(OutputTicks, RowsAtTempo4Last3528FramesAndThePatternLoops) {
    xmtest::XmModule module = playertest::toneModule({}, 4);
    std::unique_ptr<Song> song = xmtest::loadModule(module);
    ASSERT_TRUE(song);
    innerTick = songTick;
    playback.tickHandler = recordingTick;
    ASSERT_TRUE(prepareSong(song.get()));
    for (int i = 0; i < 300; ++i) mixBlock();  // about 6 more seconds
    // Ticks 0, 4, 8 ... start rows; 256 ticks make the 64-row pattern.
    ASSERT_GT(tickFrames.size(), 260u);
    EXPECT_EQ(tickFrames[4], 3528u);
    EXPECT_EQ(tickFrames[8], 2 * 3528u);
    EXPECT_EQ(tickFrames[256], 225792u) << "5.12 seconds, then the order list starts over";
    stopSong(song.get());
}

class OutputDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setFileHooks(memOpen, memClose, memRead, memSeek, memTell);
        setAudioDevice(&device);
    }
    void TearDown() override {
        closeAudio();
        setAudioDevice(nullptr);
    }
    FakeAudioDevice device;
};

TEST_F(OutputDevice, OpenFailsWithoutHooksDeviceOrRate) {
    EXPECT_TRUE(openAudio(44100));
    EXPECT_EQ(device.openedRate, 44100);
    EXPECT_EQ(output.blockFrames, 884);

    device.acceptsOpen = false;
    EXPECT_FALSE(openAudio(44100)) << "the device refuses";
    device.acceptsOpen = true;
    EXPECT_FALSE(openAudio(0));
    setAudioDevice(nullptr);
    EXPECT_FALSE(openAudio(44100)) << "no device";
    setAudioDevice(&device);
    setFileHooks(nullptr, memClose, memRead, memSeek, memTell);
    EXPECT_FALSE(openAudio(44100)) << "a file hook is missing";
}

TEST_F(OutputDevice, PlayAndStopAnswerFalseForNoSong) {
    ASSERT_TRUE(openAudio(44100));
    EXPECT_FALSE(playSong(nullptr));
    EXPECT_FALSE(stopSong(nullptr));
    Song song;
    EXPECT_TRUE(stopSong(&song)) << "nothing to stop yet";
    EXPECT_EQ(device.starts, 0);
}

TEST_F(OutputDevice, ThreadRefillsTheBlocksThePlayCursorHasLeft) {
    ASSERT_TRUE(openAudio(44100));
    std::unique_ptr<Song> song = xmtest::loadModule(playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}}));
    ASSERT_TRUE(song);
    ASSERT_TRUE(playSong(song.get()));
    EXPECT_EQ(device.starts, 1);
    EXPECT_EQ(device.startedBytes, 353600u);
    EXPECT_EQ(device.startedRing, output.buffer.data());

    // The device plays block 37: the thread mixes blocks 0 to 36 and waits.
    device.position = 4 * (37 * 884 + 100);
    const int polled = device.polls;
    // A thread that stopped polling would hang the run: ten seconds is
    // thousands of its polls even on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.polls < polled + 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int polls = device.polls;
    stopSong(song.get());
    EXPECT_GE(polls, polled + 3) << "the output thread stopped asking for the play position";
    EXPECT_TRUE(device.priorityRaised);
    EXPECT_EQ(output.writeBlock, 37);
    EXPECT_TRUE(output.threadFinished);
    EXPECT_GE(device.resets, 1) << "the device no longer reads the ring";
    freeSong(std::move(song));
}

// A second song played on the device left open starts from silent voices:
// none goes on mixing a sample of the song played before. After freeSong
// that sample is freed memory; here the first song stays alive (stopped),
// so that what would be mixed from it can be seen.
TEST_F(OutputDevice, PlayingAnotherSongStartsFromSilentVoices) {
    ASSERT_TRUE(openAudio(44100));
    xmtest::XmModule looping = playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}});
    looping.instruments[0] = playertest::toneInstrument(408, 1, 0, 408);  // forward loop: sounds for good
    std::unique_ptr<Song> first = xmtest::loadModule(looping);
    ASSERT_TRUE(first);
    ASSERT_TRUE(playSong(first.get()));
    stopSong(first.get());
    ASSERT_NE(mixer.voices[0].sample, nullptr) << "the first song's note still sounds";

    std::unique_ptr<Song> silent = xmtest::loadModule(playertest::toneModule({}));
    ASSERT_TRUE(silent);
    ASSERT_TRUE(playSong(silent.get()));
    stopSong(silent.get());
    for (int i = 0; i < kVoiceCount; ++i) EXPECT_EQ(mixer.voices[i].sample, nullptr) << "voice " << i;
    const bool quiet = std::all_of(output.buffer.begin(), output.buffer.end(), [](int16_t s) { return s == 0; });
    EXPECT_TRUE(quiet) << "the ring holds sound of the song played before";
    freeSong(std::move(silent));
    freeSong(std::move(first));
}

TEST_F(OutputDevice, PrefillMixesTheWholeRingFromTheStartOfTheSong) {
    ASSERT_TRUE(openAudio(44100));
    std::unique_ptr<Song> song = xmtest::loadModule(playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}}));
    ASSERT_TRUE(song);
    ASSERT_TRUE(prepareSong(song.get()));
    EXPECT_EQ(output.writeBlock, 0);
    // The note of row 0 sounds from the first block on.
    auto loudest = [](int block) {
        int peak = 0;
        for (int i = 0; i < 884 * 2; ++i) peak = std::max(peak, std::abs(int(output.buffer[size_t(block) * 884 * 2 + i])));
        return peak;
    };
    EXPECT_GT(loudest(0), 0);
    EXPECT_EQ(playback.orderPosition, 0);
    EXPECT_EQ(playback.row, 16) << "the prefill ran the 101 ticks of 2 seconds, 6 to a row";
    stopSong(song.get());
    freeSong(std::move(song));
}

// A song started part-way (a preview's seek) plays what the song from its
// beginning plays there: tempo, effects and voices carry over from the
// skipped part. Starts inside a block and inside a tick. The ring's blocks
// then begin at other frames than the render's, and the mixer's float sums,
// split there, may round a last bit the other way in a few samples.
TEST(OutputStart, StartingPartWayRingsWhatTheRenderFromTheBeginningHasThere) {
    if (songBytes().empty()) GTEST_SKIP() << "no embedded song";
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(songBytes(), "the embedded song", error);
    ASSERT_TRUE(song) << error;
    configureOutput(44100);
    const int64_t starts[] = {0, 1, 883, 44100 * 7 + 123, 44100 * 21 + 5};
    const std::vector<int16_t> whole = renderSong(*song, 44100, 44100 * 21 + 5 + output.ringFrames);
    for (int64_t start : starts) {
        ASSERT_TRUE(prepareSong(song.get(), start));
        ASSERT_EQ(output.buffer.size(), size_t(output.ringFrames) * 2);
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < output.buffer.size(); ++i) {
            const int difference = std::abs(int(output.buffer[i]) - int(whole[size_t(start) * 2 + i]));
            worst = std::max(worst, difference);
            differing += difference != 0;
        }
        EXPECT_LE(worst, 1) << "from frame " << start;
        EXPECT_LE(differing, 16u) << "from frame " << start;
        if (start == 0) {
            EXPECT_EQ(differing, 0u) << "from the beginning, the very render";
        }
        stopSong(song.get());
    }
    freeSong(std::move(song));
}

}  // namespace
