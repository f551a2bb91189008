#include "music/output.h"

#include <algorithm>

#include "music/audio_device.h"
#include "music/mixer.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "base/thread.h"

OutputRing output;
OutputFlags outputFlags;

namespace {

AudioDevice* device = nullptr;
bool deviceOpen = false;
bool devicePlaying = false;
std::vector<float> mixBuffer;  // float mirror of the ring
platform::Thread outputThreadHandle;
// Order position (high 16 bits) and row of the song as each block was mixed.
std::atomic<uint32_t> blockSongPosition[kRingBlockCount];

// Runs the song's ticks at their frames and mixes `frames` frames of its
// voices into `block`, which holds zeros.
void mixSongFrames(Song& song, float* block, int32_t frames) {
    int32_t done = 0;
    int32_t left = song.samplesLeftInTick;
    while (done < frames) {
        if (left <= 0) {
            if (song.tickHandler != nullptr) song.tickHandler(song);
            left = song.samplesPerTick;  // read after the tick: a tempo change counts at once
        }
        const int32_t n = std::min(left, frames - done);
        mixVoices(block + size_t(done) * 2, n);
        done += n;
        left -= n;
    }
    song.samplesLeftInTick = left;
}

void outputThread(void*) {
    outputFlags.threadFinished = false;
    device->raiseCurrentThreadPriority();
    while (!outputFlags.stopRequested) {
        refillPlayedBlocks(device->playedBytes());
        platform::sleepMilliseconds(kPollMilliseconds);
    }
    outputFlags.threadFinished = true;
}

}  // namespace

void setAudioDevice(AudioDevice* audioDevice) { device = audioDevice; }

AudioDevice* audioDevice() { return device; }

void configureOutput(int32_t rate) {
    // 20 ms, raised to the next multiple of 4 frames.
    output.blockFrames = (rate * kBlockMilliseconds / 1000 + 3) & ~3;
    output.ringFrames = output.blockFrames * kRingBlockCount;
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
    if (output.song != nullptr) stopSong(output.song);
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

bool prepareSong(Song* song, int64_t startFrame) {
    if (song == nullptr || output.blockFrames <= 0) return false;
    stopSong(song);
    // Voices of a song played before may still hold its samples, freed or not.
    resetVoices();
    resetPlayback(*song);
    output.song = song;
    output.buffer.assign(size_t(output.ringFrames) * 2, 0);
    mixBuffer.assign(size_t(output.ringFrames) * 2, 0.0f);
    // What comes before the start is mixed and dropped: effects and voices
    // are then where playing from the beginning would have left them.
    for (int64_t left = startFrame; left > 0;) {
        const auto n = int32_t(std::min<int64_t>(left, output.blockFrames));
        std::fill_n(mixBuffer.data(), size_t(n) * 2, 0.0f);
        mixSongFrames(*song, mixBuffer.data(), n);
        left -= n;
    }
    std::fill(mixBuffer.begin(), mixBuffer.end(), 0.0f);
    output.writeBlock = 0;
    do {
        mixBlock();
    } while (output.writeBlock != 0);
    return true;
}

bool playSong(Song* song) { return playSongFrom(song, 0); }

bool playSongFrom(Song* song, int64_t startFrame) {
    if (!prepareSong(song, startFrame)) return false;
    if (device != nullptr && deviceOpen) {
        device->start(output.buffer.data(), uint32_t(output.ringFrames) * kBytesPerFrame);
        devicePlaying = true;
        outputFlags.stopRequested = false;
        if (!device->takeRefills(refillPlayedBlocks)) {
            outputFlags.threadFinished = false;
            // Without a thread the ring goes on looping what was mixed.
            if (!outputThreadHandle.start(outputThread, nullptr)) outputFlags.threadFinished = true;
        }
    }
    return true;
}

bool stopSong(Song* song) {
    if (song == nullptr) return false;
    outputFlags.stopRequested = true;
    if (outputThreadHandle.joinable()) outputThreadHandle.join();
    outputFlags.threadFinished = true;
    if (devicePlaying) {
        // The device would go on reading a ring that is about to change.
        device->reset();
        devicePlaying = false;
    }
    mixBuffer = {};
    output.song = nullptr;
    return true;
}

bool freeSong(std::unique_ptr<Song> song) {
    if (!song) return false;
    // Only the song being played has an output thread mixing it.
    if (output.song == song.get()) stopSong(song.get());
    return true;
}

void mixBlock() {
    Song* song = output.song;
    if (song == nullptr || mixBuffer.empty()) return;
    blockSongPosition[output.writeBlock].store(uint32_t(song->orderPosition) << 16 | uint32_t(std::max(0, song->row) & 0xFFFF),
                                        std::memory_order_relaxed);
    float* block = mixBuffer.data() + size_t(output.writeBlock) * output.blockFrames * 2;
    std::fill(block, block + size_t(output.blockFrames) * 2, 0.0f);
    mixSongFrames(*song, block, output.blockFrames);
    convertToPcm16(output.buffer.data() + size_t(output.writeBlock) * output.blockFrames * 2, block, output.blockFrames);
    output.writeBlock = (output.writeBlock + 1) % (output.ringFrames / output.blockFrames);
}

int32_t playBlockAt(uint64_t playedBytes) {
    const auto frame = int32_t((playedBytes / kBytesPerFrame) % uint64_t(output.ringFrames));
    return frame / output.blockFrames;
}

void refillPlayedBlocks(uint64_t playedBytes) {
    const int32_t playBlock = playBlockAt(playedBytes);
    if (output.writeBlock == playBlock) return;  // nothing rewritten, nothing to publish
    while (output.writeBlock != playBlock) {
        outputFlags.mixing = true;
        mixBlock();
        outputFlags.mixing = false;
    }
    if (device != nullptr) device->ringWritten();
}

HeardPosition heardPositionAt(uint64_t playedBytes) {
    if (output.ringFrames <= 0) return {0, 0};
    const uint32_t packed = blockSongPosition[playBlockAt(playedBytes)].load(std::memory_order_relaxed);
    return {int32_t(packed >> 16), int32_t(packed & 0xFFFF)};
}
