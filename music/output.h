#pragma once

#include <atomic>
#include <cstdint>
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

// Output state; one output per process.
extern int32_t blockFrames;  // frames per block: 20 ms raised to a multiple of 4
extern int32_t ringFrames;   // a whole number of blocks
extern std::vector<int16_t> outputBuffer;  // ringFrames x 2, interleaved, left first
extern int32_t writeBlock;   // next block to mix
extern Song* currentSong;
extern std::atomic<bool> stopRequested;
extern std::atomic<bool> mixing;          // the output thread is inside mixBlock
extern std::atomic<bool> threadFinished;  // no output thread runs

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
// The song's playback fields, BPM and channels as at the start of playing:
// the next songTick reads row 0 of order position 0.
void resetPlayback(Song& song);
// Everything playSong does up to and including the prefill, without device
// or thread: the ring holds the song's first ringFrames frames afterwards.
bool prepareSong(Song* song);
// Ends the output thread and the device's playback. False when given none.
bool stopSong(Song* song);

// Mixes ring block writeBlock of currentSong and advances writeBlock.
void mixBlock();
// Stores bpm in the song and recomputes samplesPerTick.
void setBpm(Song& song, int32_t bpm);

// Frames per tick at `rate` for `bpm`: 882 at 44100 Hz and BPM 125.
int32_t framesPerTick(int32_t rate, int32_t bpm);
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
