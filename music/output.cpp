#include "music/output.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "music/audio_device.h"
#include "music/mixer.h"
#include "music/sequencer.h"
#include "music/song.h"

int32_t blockFrames = 0;
int32_t ringFrames = 0;
std::vector<int16_t> outputBuffer;
int32_t writeBlock = 0;
Song* currentSong = nullptr;
std::atomic<bool> stopRequested{false};
std::atomic<bool> mixing{false};
std::atomic<bool> threadFinished{true};

namespace {

AudioDevice* device = nullptr;
bool deviceOpen = false;
bool devicePlaying = false;
std::vector<float> mixBuffer;  // float mirror of the ring
std::thread outputThreadHandle;
// Order position (high 16 bits) and row of the song as each block was mixed.
std::atomic<uint32_t> blockSongPosition[kRingBlockCount];

void outputThread() {
    threadFinished = false;
    device->raiseCurrentThreadPriority();
    while (!stopRequested) {
        refillPlayedBlocks(device->playedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    threadFinished = true;
}

}  // namespace

void setAudioDevice(AudioDevice* audioDevice) { device = audioDevice; }

AudioDevice* audioDevice() { return device; }

void configureOutput(int32_t rate) {
    // 20 ms, raised to the next multiple of 4 frames.
    blockFrames = (rate * kBlockMilliseconds / 1000 + 3) & ~3;
    ringFrames = blockFrames * kRingBlockCount;
    setMixRate(rate);
    resetVoices();
}

bool openAudio(int32_t rate) {
    if (!fileHooksSet()) return false;
    closeAudio();
    if (device == nullptr || rate <= 0) return false;
    if (!device->open(rate)) return false;
    deviceOpen = true;
    configureOutput(rate);
    return true;
}

void closeAudio() {
    if (currentSong != nullptr) stopSong(currentSong);
    if (device != nullptr && deviceOpen) {
        device->reset();
        device->close();
    }
    deviceOpen = false;
}

void resetPlayback(Song& song) {
    song.globalVolume = song.initialGlobalVolume;
    song.speed = song.defaultTempo;
    song.row = 0;
    song.orderPosition = 0;
    song.nextOrder = -1;
    song.nextRow = -1;
    song.samplesLeftInTick = 0;
    song.tick = 0;
    song.patternDelay = 0;
    setBpm(song, song.defaultBpm);
    resetChannels(song);
}

bool prepareSong(Song* song) {
    if (song == nullptr || blockFrames <= 0) return false;
    stopSong(song);
    resetPlayback(*song);
    currentSong = song;
    outputBuffer.assign(size_t(ringFrames) * 2, 0);
    mixBuffer.assign(size_t(ringFrames) * 2, 0.0f);
    writeBlock = 0;
    do {
        mixBlock();
    } while (writeBlock != 0);
    return true;
}

bool playSong(Song* song) {
    if (!prepareSong(song)) return false;
    if (device != nullptr && deviceOpen) {
        device->start(outputBuffer.data(), uint32_t(ringFrames) * kBytesPerFrame);
        devicePlaying = true;
        stopRequested = false;
        if (!device->takeRefills(refillPlayedBlocks)) {
            threadFinished = false;
            outputThreadHandle = std::thread(outputThread);
        }
    }
    return true;
}

bool stopSong(Song* song) {
    if (song == nullptr) return false;
    stopRequested = true;
    if (outputThreadHandle.joinable()) outputThreadHandle.join();
    threadFinished = true;
    if (devicePlaying) {
        // The device would go on reading a ring that is about to change.
        device->reset();
        devicePlaying = false;
    }
    mixBuffer = {};
    currentSong = nullptr;
    return true;
}

void mixBlock() {
    Song* song = currentSong;
    if (song == nullptr || mixBuffer.empty()) return;
    blockSongPosition[writeBlock].store(uint32_t(song->orderPosition) << 16 | uint32_t(std::max(0, song->row) & 0xFFFF),
                                        std::memory_order_relaxed);
    float* block = mixBuffer.data() + size_t(writeBlock) * blockFrames * 2;
    std::fill(block, block + size_t(blockFrames) * 2, 0.0f);
    int32_t done = 0;
    int32_t left = song->samplesLeftInTick;
    while (done < blockFrames) {
        if (left <= 0) {
            if (song->tickHandler != nullptr) song->tickHandler(*song);
            left = song->samplesPerTick;  // read after the tick: a tempo change counts at once
        }
        const int32_t n = std::min(left, blockFrames - done);
        mixVoices(block + size_t(done) * 2, n);
        done += n;
        left -= n;
    }
    song->samplesLeftInTick = left;
    convertToPcm16(outputBuffer.data() + size_t(writeBlock) * blockFrames * 2, block, blockFrames);
    writeBlock = (writeBlock + 1) % (ringFrames / blockFrames);
}

int32_t framesPerTick(int32_t rate, int32_t bpm) {
    const float d = float(2.0 * std::max(1, bpm) / 5.0);
    const auto frames = int32_t(rate * (1000.0 / d) / 1000.0);
    // A tick lasts at least a frame, or mixBlock would never get past it.
    return std::max(1, frames);
}

void setBpm(Song& song, int32_t bpm) {
    song.bpm = bpm;
    song.samplesPerTick = framesPerTick(sampleRate, bpm);
}

int32_t playBlockAt(uint64_t playedBytes) {
    const auto frame = int32_t((playedBytes / kBytesPerFrame) % uint64_t(ringFrames));
    return frame / blockFrames;
}

void refillPlayedBlocks(uint64_t playedBytes) {
    const int32_t playBlock = playBlockAt(playedBytes);
    if (writeBlock == playBlock) return;  // nothing rewritten, nothing to publish
    while (writeBlock != playBlock) {
        mixing = true;
        mixBlock();
        mixing = false;
    }
    if (device != nullptr) device->ringWritten();
}

HeardPosition heardPositionAt(uint64_t playedBytes) {
    if (ringFrames <= 0) return {0, 0};
    const uint32_t packed = blockSongPosition[playBlockAt(playedBytes)].load(std::memory_order_relaxed);
    return {int32_t(packed >> 16), int32_t(packed & 0xFFFF)};
}
