#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AudioDevice;
struct Song;

// The audio output: one ring of 16-bit stereo PCM, about two seconds cut into
// blocks of 20 ms, played in a loop by the device and refilled by the output
// thread block by block behind the play cursor.

inline constexpr int32_t kBlockMilliseconds = 20;
inline constexpr int32_t kRingBlockCount = (1000 / kBlockMilliseconds) * 2;
inline constexpr int32_t kBytesPerFrame = 4;  // 16-bit stereo
inline constexpr int32_t kPollMilliseconds = 5;

// The ring and the song it is mixed from; one output per process.
struct OutputRing {
    int32_t blockFrames = 0;  // frames per block: 20 ms raised to a multiple of 4
    int32_t ringFrames = 0;   // a whole number of blocks
    std::vector<int16_t> buffer;  // ringFrames x 2, interleaved, left first
    int32_t writeBlock = 0;   // next block to mix
    Song* song = nullptr;     // the song being mixed
};
extern OutputRing output;

// What the output thread and the thread that started it both read.
struct OutputFlags {
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> mixing{false};          // the output thread is inside mixBlock
    std::atomic<bool> threadFinished{true};   // no output thread runs
};
extern OutputFlags outputFlags;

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
bool playSong(Song* song);
// As playSong, with the song started `startFrame` frames in (at the output's
// rate), as if it had played from its beginning.
bool playSongFrom(Song* song, int64_t startFrame);
// The song's playback fields, BPM and channels as at the start of playing:
// the next songTick reads row 0 of order position 0.
void resetPlayback(Song& song);
// Everything playSongFrom does up to and including the prefill, without
// device or thread: the ring holds the song's ringFrames frames from
// `startFrame` on afterwards.
bool prepareSong(Song* song, int64_t startFrame = 0);
// Ends the output thread and the device's playback. False when given none.
bool stopSong(Song* song);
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
