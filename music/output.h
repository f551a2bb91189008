#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/thread.h"

class AudioDevice;
struct Song;

// The audio output: one ring of 16-bit stereo PCM, about two seconds cut into
// blocks of 20 ms, played in a loop by the device and refilled by the output
// thread block by block behind the play cursor.

// The rate the intro plays its song at.
inline constexpr int32_t kMusicRate = 44100;

inline constexpr int32_t kBlockMilliseconds = 20;
inline constexpr int32_t kRingBlockCount = (1000 / kBlockMilliseconds) * 2;
inline constexpr int32_t kBytesPerFrame = 4;  // 16-bit stereo
inline constexpr int32_t kPollMilliseconds = 5;

// The output: the ring, the song it is mixed from, the device that plays it
// and the thread that refills it. One per process, as there is one device.
struct Output {
    int32_t blockFrames = 0;  // frames per block: 20 ms raised to a multiple of 4
    int32_t ringFrames = 0;   // a whole number of blocks
    std::vector<int16_t> buffer;  // ringFrames x 2, interleaved, left first
    std::vector<float> mixBuffer;  // float mirror of the ring
    int32_t writeBlock = 0;   // next block to mix
    const Song* song = nullptr;  // the song being mixed

    AudioDevice* device = nullptr;  // handed in by the platform; none makes openAudio fail
    bool deviceOpen = false;
    bool devicePlaying = false;

    platform::Thread thread;
    // What the output thread and the thread that started it both read.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> threadFinished{true};  // no output thread runs

    // Order position (high 16 bits) and row of the song as each block was
    // mixed: what the device plays now was mixed about a ring ago.
    std::atomic<uint32_t> blockSongPosition[kRingBlockCount] = {};
};
extern Output output;

// The device openAudio opens; the platform hands it in before startMusic.
// None makes openAudio fail.
void setAudioDevice(AudioDevice* device);
AudioDevice* audioDevice();

// Block and ring sizes and the mixer settings for `rate`, and fresh voices;
// the part of openAudio that needs no device (offline rendering uses it).
void configureOutput(int32_t rate);

// Fails when a file hook is missing, when no device is set or when the
// device refuses the rate.
bool openAudio(int32_t rate);
void closeAudio();

// Resets the song's playback, mixes the whole ring from the start of the
// song, starts the device and the output thread. False when given none.
bool playSong(const Song* song);
// As playSong, with the song started `startFrame` frames in (at the output's
// rate), as if it had played from its beginning.
bool playSongFrom(const Song* song, int64_t startFrame);
// The playback's position, BPM, finetunes and channels as at the start of
// playing the song: the next songTick reads row 0 of order position 0.
void resetPlayback(const Song& song);
// Everything playSongFrom does up to and including the prefill, without
// device or thread: the ring holds the song's ringFrames frames from
// `startFrame` on afterwards.
bool prepareSong(const Song* song, int64_t startFrame = 0);
// Ends the output thread and the device's playback. False when given none.
bool stopSong(const Song* song);
// Stops the song if it is playing and releases it; false when given none.
bool freeSong(std::unique_ptr<Song> song);

// Mixes ring block writeBlock of the output's song and advances writeBlock.
void mixBlock();

// The ring block under the device's play position.
int32_t playBlockAt(uint64_t playedBytes);
// One poll of the output thread: mixes every block the play cursor has left.
void refillPlayedBlocks(uint64_t playedBytes);

// Where the song was when the block under a play position was mixed: what is
// heard now, about a ring later than what is being mixed. Safe to ask from
// any thread while the song plays.
struct HeardPosition {
    int32_t orderPosition;
    int32_t row;
};
HeardPosition heardPositionAt(uint64_t playedBytes);
