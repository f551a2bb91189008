#include "music/song_pass.h"

#include <algorithm>

#include "music/sequencer.h"

namespace {

bool patternLoopRunning(const Song& song) {
    for (int32_t k = 0; k < std::min<int32_t>(song.channelCount, kMaxChannels); ++k) {
        if (playback.channels[k].patternLoop.count != 0) return true;
    }
    return false;
}

}  // namespace

RowStart nextRowStart(const Song& song) {
    return {song.nextOrder >= 0 ? song.nextOrder : song.orderPosition, song.nextRow >= 0 ? song.nextRow : song.row};
}

bool PassWatch::endsPass(const Song& song) {
    if (song.tick != 0) return false;
    const RowStart next = nextRowStart(song);
    const size_t key = size_t(next.order % kOrderTableEntries) * kMaxPatternRows + size_t(next.row % kMaxPatternRows);
    const bool repeats = started_[key] && !patternLoopRunning(song);
    started_[key] = true;
    return repeats;
}
