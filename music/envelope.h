#pragma once

#include <cstdint>

#include "music/song.h"

// Where a channel stands in one envelope of its instrument. The Envelope (on
// the instrument) holds the points; this holds the running state.
struct EnvelopeState {
    int32_t tick;         // ticks since the envelope started
    int32_t point;        // next point
    int32_t accumulator;  // value x kFixedOne
    int32_t value;        // 0..64; for panning 32 is the centre
    int32_t delta;        // change of the accumulator per tick
    uint8_t ended;        // the last point has been reached
};

// Back to the first point with `value` (64 for volume, 32 for panning). The
// accumulator stays: until the tick reaches the first point's x the value
// follows what the previous note left there.
void restartEnvelope(EnvelopeState& state, int32_t value);

// One tick of the envelope. `released` (the note's key off) lets it pass the
// sustain point.
void stepEnvelope(const Envelope& envelope, EnvelopeState& state, bool released);

// Puts the envelope at `tick`, inside the segment that holds it, as the
// envelope position command does.
void setEnvelopePosition(const Envelope& envelope, EnvelopeState& state, int32_t tick);
