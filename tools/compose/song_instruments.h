#pragma once

#include <cstdint>
#include <vector>

#include "tools/compose/xm_module.h"

// Instrument numbers as the patterns name them (from 1).
enum SongInstrument : uint8_t {
    kKick = 1,
    kSnare,
    kHiHat,
    kBass,
    kLead,
    kPad,
    kChip,
};

// The song's fourteen instruments: the seven sounds above, each with one
// synthesised sample, then seven without samples whose names carry the
// credits, as trackers show them.
std::vector<XmInstrument> songInstruments();
