/*
 * Finds the end of a pass by remembering every (order position, row) started, one bit per pair in
 * a table of 256 × 256 entries. A start only ends the pass when it revisits a pair while no
 * channel's pattern loop is counting.
 */
#include "music/song_pass.h"

#include <algorithm>

#include "music/sequencer.h"

namespace {

bool patternLoopRunning(const Song& song, const Playback& playback) {
    // Only the song's channels are checked, capped at kMaxChannels.
    for (int32_t k = 0; k < std::min<int32_t>(song.channelCount, kMaxChannels); ++k) {
        if (playback.channels[k].patternLoop.count != 0) return true;
    }
    return false;
}

}  // namespace

RowStart nextRowStart(const Playback& playback) {
    const Playback& p = playback;
    // A -1 target means the sequencer continues, so the current order position or row is used
    // instead.
    return {p.nextOrder >= 0 ? p.nextOrder : p.orderPosition, p.nextRow >= 0 ? p.nextRow : p.row};
}

bool PassWatch::endsPass(const Song& song, const Playback& playback) {
    if (playback.tick != 0) return false;
    const RowStart next = nextRowStart(playback);
    // The key is order × 256 + row, so order 2, row 5 gives 517; the modulo keeps any value inside
    // the table.
    const size_t key = size_t(next.order % kOrderTableEntries) * kMaxPatternRows + size_t(next.row % kMaxPatternRows);
    // A revisit during a running loop does not end the pass, but the pair is marked either way.
    const bool repeats = started_[key] && !patternLoopRunning(song, playback);
    started_[key] = true;
    return repeats;
}
