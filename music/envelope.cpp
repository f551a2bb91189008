#include "music/envelope.h"

#include <algorithm>

namespace {

// The loader keeps y within 0..64; so does this, for points from elsewhere,
// so that the products with kFixedOne below stay within 32 bits.
int32_t pointValue(const EnvelopePoint& point) { return std::min<int32_t>(point.y, kMaximumVolume); }

// A segment whose x does not go up takes no ticks: it has no slope.
int32_t segmentDelta(const EnvelopePoint& from, const EnvelopePoint& to) {
    const int32_t dx = int32_t(to.x) - int32_t(from.x);
    if (dx <= 0) return 0;
    return (pointValue(to) - pointValue(from)) * kFixedOne / dx;
}

int32_t pointCount(const Envelope& envelope) { return std::min<int32_t>(envelope.count, kEnvelopePoints); }

int32_t valueOf(int32_t accumulator) { return std::clamp(accumulator >> 16, 0, kMaximumVolume); }

// Held to the envelope's range: an accumulator formed from points whose x
// runs backwards, or moved by the position command, could leave it.
int32_t boundedAccumulator(int64_t accumulator) {
    return int32_t(std::clamp<int64_t>(accumulator, 0, int64_t(kMaximumVolume) * kFixedOne));
}

}  // namespace

void restartEnvelope(EnvelopeState& state, int32_t value) {
    state.value = value;
    state.point = 0;
    state.tick = 0;
    state.delta = 0;
    state.ended = 0;
}

void stepEnvelope(const Envelope& envelope, EnvelopeState& state, bool released) {
    const int32_t count = pointCount(envelope);
    const auto& points = envelope.points;
    if (state.point >= 0 && state.point < count) {
        // Points are reached when the tick gets to their x. Files may hold
        // an x that goes down or repeats: such a point lies at or behind
        // the tick when its segment starts, and is reached on the next
        // tick instead of never (which left the envelope stuck and its tick
        // counting up without end). With x going up the tick never passes
        // a point, so nothing changes for well-formed envelopes.
        if (state.tick >= points[state.point].x) {
            // Loop and sustain points outside the envelope count as absent.
            if ((envelope.type & kEnvelopeLoop) && state.point == envelope.loopEnd && envelope.loopStart < count) {
                state.point = envelope.loopStart;
                state.tick = points[state.point].x;
            }
            if (state.point == count - 1) {
                state.value = pointValue(points[state.point]);
                state.ended = 1;
                return;
            }
            if ((envelope.type & kEnvelopeSustain) && state.point == envelope.sustain && !released) {
                state.value = pointValue(points[state.point]);
                return;
            }
            state.delta = segmentDelta(points[state.point], points[state.point + 1]);
            state.accumulator = pointValue(points[state.point]) * kFixedOne;
            state.point += 1;
        } else {
            state.accumulator = boundedAccumulator(int64_t(state.accumulator) + state.delta);
        }
    }
    state.value = valueOf(state.accumulator);
    state.tick += 1;
}

void setEnvelopePosition(const Envelope& envelope, EnvelopeState& state, int32_t tick) {
    const int32_t count = pointCount(envelope);
    const auto& points = envelope.points;
    int32_t i = 0;
    while (i + 1 < count && tick > points[i + 1].x) ++i;
    state.point = i;
    if (i >= count - 1) {
        state.value = valueOf(pointValue(points[std::max(0, count - 1)]) * kFixedOne);
        state.ended = 1;
        return;
    }
    state.ended = 0;
    state.tick = tick;
    state.delta = segmentDelta(points[i], points[i + 1]);
    state.accumulator =
        boundedAccumulator(int64_t(pointValue(points[i])) * kFixedOne + int64_t(state.delta) * (tick - int32_t(points[i].x)));
    state.value = valueOf(state.accumulator);
    state.point = i + 1;
}
