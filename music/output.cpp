#include "music/output.h"

#include <algorithm>

#include "music/audio_device.h"
#include "music/file_hooks.h"
#include "music/mixer.h"
#include "music/sequencer.h"
#include "music/song.h"

Output output;

namespace {

// Runs the song's ticks at their frames and mixes `frames` frames of its
// voices into `block`, which holds zeros.
void mixSongFrames(const Song& song, float* block, int32_t frames) {
    int32_t done = 0;
    int32_t left = playback.samplesLeftInTick;
    while (done < frames) {
        if (left <= 0) {
            if (playback.tickHandler != nullptr) playback.tickHandler(song, playback);
            left = playback.samplesPerTick;  // read after the tick: a tempo change counts at once
        }
        const int32_t n = std::min(left, frames - done);
        mixVoices(block + size_t(done) * 2, n);
        done += n;
        left -= n;
    }
    playback.samplesLeftInTick = left;
}

void outputThread(void*) {
    output.threadFinished = false;
    output.device->raiseCurrentThreadPriority();
    while (!output.stopRequested) {
        refillPlayedBlocks(output.device->playedBytes());
        platform::sleepMilliseconds(kPollMilliseconds);
    }
    output.threadFinished = true;
}

}  // namespace

void setAudioDevice(AudioDevice* audioDevice) { output.device = audioDevice; }

AudioDevice* audioDevice() { return output.device; }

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
    if (output.device == nullptr || rate <= 0) return false;
    if (!output.device->open(rate)) return false;
    output.deviceOpen = true;
    configureOutput(rate);
    return true;
}

void closeAudio() {
    if (output.song != nullptr) stopSong(output.song);
    if (output.device != nullptr && output.deviceOpen) {
        output.device->reset();
        output.device->close();
    }
    output.deviceOpen = false;
}

void resetPlayback(const Song& song) {
    playback.globalVolume = song.initialGlobalVolume;
    playback.speed = song.defaultTempo;
    playback.row = 0;
    playback.orderPosition = 0;
    playback.nextOrder = -1;
    playback.nextRow = -1;
    playback.samplesLeftInTick = 0;
    playback.tick = 0;
    playback.patternDelay = 0;
    setBpm(playback, song.defaultBpm);
    resetFinetunes(playback.finetunes, song);
    resetChannels(song, playback);
}

bool prepareSong(const Song* song, int64_t startFrame) {
    if (song == nullptr || output.blockFrames <= 0) return false;
    stopSong(song);
    // Voices of a song played before may still hold its samples, freed or not.
    resetVoices();
    resetPlayback(*song);
    output.song = song;
    output.buffer.assign(size_t(output.ringFrames) * 2, 0);
    output.mixBuffer.assign(size_t(output.ringFrames) * 2, 0.0f);
    // What comes before the start is mixed and dropped: effects and voices
    // are then where playing from the beginning would have left them.
    for (int64_t left = startFrame; left > 0;) {
        const auto n = int32_t(std::min<int64_t>(left, output.blockFrames));
        std::fill_n(output.mixBuffer.data(), size_t(n) * 2, 0.0f);
        mixSongFrames(*song, output.mixBuffer.data(), n);
        left -= n;
    }
    std::fill(output.mixBuffer.begin(), output.mixBuffer.end(), 0.0f);
    output.writeBlock = 0;
    do {
        mixBlock();
    } while (output.writeBlock != 0);
    return true;
}

bool playSong(const Song* song) { return playSongFrom(song, 0); }

bool playSongFrom(const Song* song, int64_t startFrame) {
    if (!prepareSong(song, startFrame)) return false;
    if (output.device != nullptr && output.deviceOpen) {
        output.device->start(output.buffer.data(), uint32_t(output.ringFrames) * kBytesPerFrame);
        output.devicePlaying = true;
        output.stopRequested = false;
        if (!output.device->takeRefills(refillPlayedBlocks)) {
            output.threadFinished = false;
            // Without a thread the ring goes on looping what was mixed.
            if (!output.thread.start(outputThread, nullptr)) output.threadFinished = true;
        }
    }
    return true;
}

bool stopSong(const Song* song) {
    if (song == nullptr) return false;
    output.stopRequested = true;
    if (output.thread.joinable()) output.thread.join();
    output.threadFinished = true;
    if (output.devicePlaying) {
        // The device would go on reading a ring that is about to change.
        output.device->reset();
        output.devicePlaying = false;
    }
    output.mixBuffer = {};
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
    const Song* song = output.song;
    if (song == nullptr || output.mixBuffer.empty()) return;
    output.blockSongPosition[output.writeBlock].store(
        uint32_t(playback.orderPosition) << 16 | uint32_t(std::max(0, playback.row) & 0xFFFF), std::memory_order_relaxed);
    float* block = output.mixBuffer.data() + size_t(output.writeBlock) * output.blockFrames * 2;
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
    while (output.writeBlock != playBlock) mixBlock();
    if (output.device != nullptr) output.device->ringWritten();
}

HeardPosition heardPositionAt(uint64_t playedBytes) {
    if (output.ringFrames <= 0) return {0, 0};
    const uint32_t packed = output.blockSongPosition[playBlockAt(playedBytes)].load(std::memory_order_relaxed);
    return {int32_t(packed >> 16), int32_t(packed & 0xFFFF)};
}
