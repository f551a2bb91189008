#include "music/song_render.h"

#include <algorithm>

#include "music/channel.h"
#include "music/output.h"
#include "music/sequencer.h"
#include "music/song.h"

namespace {

// Which (order, row) pairs have started, and the frame at which the first
// repeat started: the end of one pass through the song.
struct EndWatch {
    std::vector<bool> started = std::vector<bool>(size_t(kOrderTableEntries) * kMaxPatternRows);
    int64_t framesBefore = 0;
    int64_t endFrame = -1;
    TickHandler tick = nullptr;
};
EndWatch* watch = nullptr;

bool patternLoopRunning(const Song& song) {
    for (int32_t k = 0; k < std::min<int32_t>(song.channelCount, kMaxChannels); ++k) {
        if (playback.channels[k].patternLoop.count != 0) return true;
    }
    return false;
}

void watchedTick(Song& song) {
    if (watch->endFrame < 0 && song.tick == 0) {
        const int32_t order = song.nextOrder >= 0 ? song.nextOrder : song.orderPosition;
        const int32_t row = song.nextRow >= 0 ? song.nextRow : song.row;
        const size_t key = size_t(order % kOrderTableEntries) * kMaxPatternRows + size_t(row % kMaxPatternRows);
        if (watch->started[key] && !patternLoopRunning(song)) watch->endFrame = watch->framesBefore;
        watch->started[key] = true;
    }
    if (watch->tick != nullptr) watch->tick(song);
    watch->framesBefore += song.samplesPerTick;
}

std::vector<int16_t> render(Song& song, int32_t rate, int64_t maxFrames, EndWatch* endWatch) {
    std::vector<int16_t> pcm;
    configureOutput(rate);
    if (maxFrames <= 0 || !prepareSong(&song)) return pcm;
    const int32_t blocks = output.ringFrames / output.blockFrames;
    const auto ended = [&] { return endWatch != nullptr && endWatch->endFrame >= 0; };
    const auto take = [&](int32_t block) {
        const int16_t* first = output.buffer.data() + size_t(block) * output.blockFrames * 2;
        pcm.insert(pcm.end(), first, first + size_t(output.blockFrames) * 2);
    };
    // After the prefill the ring holds the song's first output.ringFrames frames.
    for (int32_t b = 0; b < blocks && int64_t(pcm.size() / 2) < maxFrames; ++b) take(b);
    while (int64_t(pcm.size() / 2) < maxFrames &&
           !(ended() && int64_t(pcm.size() / 2) >= endWatch->endFrame)) {
        mixBlock();
        take((output.writeBlock + blocks - 1) % blocks);
    }
    stopSong(&song);
    int64_t frames = std::min<int64_t>(maxFrames, int64_t(pcm.size() / 2));
    if (ended()) frames = std::min(frames, endWatch->endFrame);
    pcm.resize(size_t(frames) * 2);
    return pcm;
}

}  // namespace

std::vector<int16_t> renderSong(Song& song, int32_t rate, int64_t frames) {
    return render(song, rate, frames, nullptr);
}

std::vector<int16_t> renderSongOnce(Song& song, int32_t rate, int64_t maxFrames) {
    EndWatch endWatch;
    endWatch.tick = song.tickHandler;
    watch = &endWatch;
    song.tickHandler = watchedTick;
    std::vector<int16_t> pcm = render(song, rate, maxFrames, &endWatch);
    song.tickHandler = endWatch.tick;
    watch = nullptr;
    return pcm;
}
