#pragma once

#include <cstdint>
#include <vector>

#include "music/song.h"

// The end of one pass through a song, as the sequencer plays it: the first
// row start that returns to an (order position, row) already started while no
// pattern loop is running (the restart after the last order, or a jump back).
// A song never ends by itself; this is where it begins to repeat.

struct RowStart {
    int32_t order;
    int32_t row;
};

struct Playback;

// The order position and row the next songTick starts, when playback.tick is 0.
RowStart nextRowStart(const Playback& playback);

class PassWatch {
public:
    // Call before every tick: true when the tick starts a row that ends the
    // pass (the tick has not run; nothing of that row has played).
    bool endsPass(const Song& song, const Playback& playback);

private:
    std::vector<bool> started_ = std::vector<bool>(size_t(kOrderTableEntries) * kMaxPatternRows);
};
