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

// The seven sounds above, each with one synthesised sample, followed by
// instruments without samples whose names carry `credits`, a line each, as
// trackers show them.
std::vector<XmInstrument> songInstruments(const std::vector<const char*>& credits);
