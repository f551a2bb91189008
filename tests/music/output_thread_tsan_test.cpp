// Playback with the output thread running against a device that plays the
// ring from a thread of its own, as the SDL device's callback does: prefill,
// thread, stop. What the device played must be the offline render frame for
// frame, and under ThreadSanitizer (the tsan preset) the run must be clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"
#include "music/audio_device.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tests/support/unavailable.h"

namespace {

constexpr int32_t kRate = 44100;
// Twice real time: a lap of the ring (two seconds) takes one second, so the
// output thread may stall for a second before the device would catch up with
// it, and the run still wraps the ring.
constexpr int32_t kPlayedBlocks = 150;
constexpr auto kBlockPace = std::chrono::milliseconds(kBlockMilliseconds / 2);

// Copies one block per tick from the ring at its cursor into what it
// "played" and counts the bytes, acquiring what the output thread published
// with ringWritten first, like the SDL callback; stops on reset().
class ThreadedDevice final : public AudioDevice {
public:
    ~ThreadedDevice() override { reset(); }

    bool open(int32_t) override { return true; }

    void start(const int16_t* ring, uint32_t bytes) override {
        reset();
        stop_ = false;
        player_ = std::thread([this, ring, bytes] { play(reinterpret_cast<const uint8_t*>(ring), bytes); });
    }

    uint64_t playedBytes() override { return played_.load(std::memory_order_acquire); }

    void reset() override {
        stop_ = true;
        if (player_.joinable()) player_.join();
    }

    void close() override { reset(); }

    void ringWritten() override { written_.fetch_add(1, std::memory_order_release); }

    std::vector<uint8_t> heard;  // read after reset()
    std::atomic<bool> done{false};

private:
    void play(const uint8_t* ring, uint32_t bytes) {
        const uint32_t blockBytes = uint32_t(output.blockFrames) * kBytesPerFrame;
        uint32_t cursor = 0;
        for (int32_t b = 0; b < kPlayedBlocks && !stop_; ++b) {
            (void)written_.load(std::memory_order_acquire);
            heard.insert(heard.end(), ring + cursor, ring + cursor + blockBytes);
            cursor = (cursor + blockBytes) % bytes;
            played_.fetch_add(blockBytes, std::memory_order_acq_rel);
            std::this_thread::sleep_for(kBlockPace);
        }
        done = true;
    }

    std::thread player_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> played_{0};
    std::atomic<uint64_t> written_{0};
};

TEST(OutputThread, TheDevicePlaysTheOfflineRenderWhileTheThreadRefillsTheRing) {
    const auto bytes = songBytes();
    if (bytes.empty()) VORN_SKIP_UNAVAILABLE("no embedded song");
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(bytes, "embedded song", error);
    ASSERT_NE(song, nullptr) << error;
    configureOutput(kRate);
    const std::vector<int16_t> offline = renderSong(*song, kRate, int64_t(kPlayedBlocks) * output.blockFrames);

    ThreadedDevice device;
    setAudioDevice(&device);
    ASSERT_TRUE(openAudio(kRate));
    ASSERT_TRUE(playSong(song.get()));
    while (!device.done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(output.threadFinished) << "the output thread ended while the song played";
    EXPECT_TRUE(stopSong(song.get()));
    EXPECT_TRUE(output.threadFinished);
    closeAudio();
    setAudioDevice(nullptr);

    ASSERT_EQ(device.heard.size(), offline.size() * sizeof(int16_t));
    const auto* played = reinterpret_cast<const int16_t*>(device.heard.data());
    const auto firstDifference = std::mismatch(offline.begin(), offline.end(), played).first;
    EXPECT_EQ(firstDifference, offline.end())
        << "the device played something else from frame " << (firstDifference - offline.begin()) / 2 << " on";
    freeSong(std::move(song));
}

}  // namespace
