#include "music/mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// The vector loops are there for speed: a build for size (-Os, -Oz) keeps
// to the frame-by-frame loops, which give the same results, as targets
// without SSE2 do.
#if defined(__SSE2__) && !defined(__OPTIMIZE_SIZE__)
#define VORN_MIX_SSE2 1
#include <emmintrin.h>
#endif

#include "music/channel.h"
#include "music/song.h"

Mixer mixer;

namespace {

constexpr int32_t kReferenceRate = 44100;
constexpr int32_t kRampFramesAtReference = 128;
constexpr int32_t kMinimumFrequency = 100;  // lower frequencies play at this one
constexpr int32_t kGainScale = 256;          // gains carry 8 fractional bits
constexpr float kTargetScale = 255.0f;       // a target of 255 is a factor of 1
constexpr float kRoundingBias = 12582912.0f;  // 1.5 x 2^23
constexpr uint64_t kFractionMask = 0xFFFFFFFFull;
// The interpolation uses 31 fraction bits, and the lowest position bit is
// cleared before every step. With the bit cleared once at the start of a
// segment, the positions a segment reads lie on a straight line whose step
// is even: moving forward the step without its lowest bit, moving backward
// the step rounded up to even (an odd step taken from an even position
// leaves the bit set, and clearing it moves one unit further down). The real
// position is the line's, or one unit above it after a frame with an odd
// step; the interpolation does not see that unit, so only the boundary test
// has to (framesToBoundary).
constexpr uint64_t kNotLowestBit = ~1ull;

// The starting rate is set as the program starts rather than written into
// `mixer`'s definition, which would store all its voices' zeros in the
// executable.
[[maybe_unused]] const bool referenceRateSet = (setMixRate(kReferenceRate), true);

uint64_t positionOf(const Voice& voice) {
    return (uint64_t(voice.position) << 32) | voice.positionFraction;
}

uint64_t stepOf(const Voice& voice) {
    return (uint64_t(voice.stepInteger) << 32) | voice.stepFraction;
}

void storePosition(Voice& voice, uint64_t position) {
    voice.position = uint32_t(position >> 32);
    voice.positionFraction = uint32_t(position & kFractionMask);
}

void stopVoice(Voice& voice) {
    voice.sample = nullptr;
    voice.position = 0;
    voice.positionFraction = 0;
}

// Frames until the position reaches or passes the boundary it moves towards.
// Divided at full precision: the 24-bit division of the original could come
// out one frame long and read a whole step past the loop end. `position` and
// `step` are the straight line's; moving backward with an odd step the real
// position lies one unit above the line, so it reaches the loop start only
// once the line is below it.
uint64_t framesToBoundary(uint64_t position, uint64_t step, bool forward, bool oddStep, uint64_t loopStart,
                          uint64_t loopEnd) {
    if (forward) {
        if (position >= loopEnd) return 0;
        const uint64_t distance = loopEnd - position;
        if (step == 0) return UINT64_MAX;
        return distance / step + (distance % step != 0 ? 1 : 0);
    }
    if (oddStep) {
        if (position < loopStart) return 0;
        return (position - loopStart) / step + 1;
    }
    if (position <= loopStart) return 0;
    const uint64_t distance = position - loopStart;
    if (step == 0) return UINT64_MAX;
    return distance / step + (distance % step != 0 ? 1 : 0);
}

// Folds a position that ran past either end of a ping-pong loop back inside
// it. Two reflections in a row move the position by exactly one round trip,
// so the excess is reduced modulo a round trip first.
void reflectPingPong(uint64_t& position, int32_t& direction, uint64_t loopStart, uint64_t loopEnd) {
    const uint64_t length = loopEnd - loopStart;
    const uint64_t roundTrip = 2 * length;
    if (direction != kDirectionBackward) {
        const uint64_t excess = (position - loopEnd) % roundTrip;
        if (excess < length) {
            position = loopEnd - excess - 1;
            direction = kDirectionBackward;
        } else {
            position = loopStart + (excess - length);
        }
        return;
    }
    const uint64_t deficit = (loopStart - position) % roundTrip;
    if (deficit == 0) {
        // Landing exactly on the loop start would reflect to just below it
        // (frame -1 for a loop at 0): stay on the start instead.
        position = loopStart;
        direction = kDirectionForward;
    } else if (deficit <= length) {
        position = loopStart + deficit - 1;
        direction = kDirectionForward;
    } else {
        position = loopStart + roundTrip - deficit;
    }
}

// Where `frames` steps forward through a forward loop lead, wrapped into the
// loop as the turns one by one would leave it: each turn takes a whole loop
// length off, and every turn leaves the position inside the loop. False
// when the sum would not fit in 64 bits.
bool skipForwardLoop(uint64_t& position, uint64_t step, uint64_t frames, uint64_t loopStart, uint64_t loopEnd) {
    if (step != 0 && frames > (UINT64_MAX - position) / step) return false;
    const uint64_t end = position + frames * step;
    position = end < loopEnd ? end : loopStart + (end - loopStart) % (loopEnd - loopStart);
    return true;
}

struct Gains {
    float left, right;              // factors for the first frame
    float slopeLeft, slopeRight;    // change per frame; 0 without a ramp
};

// Sets up or continues the gain ramp for the next segment; returns whether a
// ramp runs, and caps `frames` at its end.
bool prepareRamp(Voice& voice, int32_t& frames, Gains& gains) {
    int32_t length = 0;
    if (voice.rampRemaining != 0 && voice.targetLeft == voice.rampTargetLeft &&
        voice.targetRight == voice.rampTargetRight) {
        gains.slopeLeft = voice.rampLeft;
        gains.slopeRight = voice.rampRight;
        length = voice.rampRemaining;
    } else {
        voice.rampTargetLeft = voice.targetLeft;
        voice.rampTargetRight = voice.targetRight;
        gains.slopeLeft = gains.slopeRight = 0;
        const int32_t differenceLeft = voice.targetLeft - voice.gainLeft / kGainScale;
        const int32_t differenceRight = voice.targetRight - voice.gainRight / kGainScale;
        if (differenceLeft != 0) {
            voice.rampLeft = float(differenceLeft) / kTargetScale * mixer.rampStep;
            gains.slopeLeft = voice.rampLeft;
        }
        if (differenceRight != 0) {
            voice.rampRight = float(differenceRight) / kTargetScale * mixer.rampStep;
            gains.slopeRight = voice.rampRight;
        }
        if (differenceLeft == 0 && differenceRight == 0) {
            gains.left = float(voice.targetLeft) / kTargetScale;
            gains.right = float(voice.targetRight) / kTargetScale;
            return false;
        }
        length = mixer.rampFrames;
        voice.rampRemaining = length;
    }
    frames = std::min(frames, length);
    gains.left = float(voice.gainLeft) / (kGainScale * kTargetScale);
    gains.right = float(voice.gainRight) / (kGainScale * kTargetScale);
    return true;
}

void finishRampSegment(Voice& voice, const Gains& gains, int32_t frames) {
    voice.gainLeft = int32_t(std::lround(gains.left * kTargetScale * kGainScale));
    voice.gainRight = int32_t(std::lround(gains.right * kTargetScale * kGainScale));
    voice.rampRemaining -= frames;
    if (voice.rampRemaining == 0) {
        voice.rampLeft = voice.rampRight = 0;
        voice.gainLeft = voice.targetLeft * kGainScale;
        voice.gainRight = voice.targetRight * kGainScale;
    }
}

// The inner loop: linear interpolation between neighbouring frames, added
// into the left and right sums. Every frame does the same float operations
// in the same order whichever loop mixes it, so the sums are the same to the
// last bit. Moving backward the step is given negated: adding its two's
// complement subtracts it, in the 64-bit position as in any lower bits.

// One frame at a time: ramps are summed frame by frame, and frames left over
// from the vector loop end here. Without a ramp the slopes are 0, and adding
// them leaves the factors as they are.
uint64_t mixEachFrame(const int16_t* data, uint64_t position, uint64_t step, float* out, int32_t frames,
                      Gains& gains) {
    float left = gains.left;
    float right = gains.right;
    for (int32_t i = 0; i < frames; ++i) {
        const uint32_t whole = uint32_t(position >> 32);
        const float fraction = float(int32_t(uint32_t(position) >> 1)) * 0x1p-31f;
        const float s0 = data[whole];
        const float value = s0 + fraction * (float(data[whole + 1]) - s0);
        out[2 * i] += value * left;
        out[2 * i + 1] += value * right;
        left += gains.slopeLeft;
        right += gains.slopeRight;
        position += step;
    }
    gains.left = left;
    gains.right = right;
    return position;
}

#if defined(VORN_MIX_SSE2)
// Two neighbouring 16-bit values in one load: the first in the low half.
int32_t neighbours(const int16_t* data, uint32_t whole) {
    if constexpr (std::endian::native == std::endian::little) {
        int32_t pair;
        std::memcpy(&pair, data + whole, sizeof pair);
        return pair;
    } else {
        return int32_t(uint16_t(data[whole])) | int32_t(uint32_t(uint16_t(data[whole + 1])) << 16);
    }
}

// Four frames at a time. The whole frame numbers come from the 64-bit
// position as before; the fractions only need its low 32 bits, which step by
// the low 32 bits of the step (carries go into the whole part), so they
// advance as four 32-bit lanes. Left and right results are interleaved into
// the output as pairs.
uint64_t mixFrames(const int16_t* data, uint64_t position, uint64_t step, float* out, int32_t frames,
                   Gains& gains, bool ramp) {
    const int32_t groups = frames / 4;
    const uint32_t stepLow = uint32_t(step);
    const uint32_t low = uint32_t(position);
    __m128i lows = _mm_setr_epi32(int32_t(low), int32_t(low + stepLow), int32_t(low + 2 * stepLow),
                                  int32_t(low + 3 * stepLow));
    const __m128i lowStride = _mm_set1_epi32(int32_t(4 * stepLow));
    const __m128 fractionScale = _mm_set1_ps(0x1p-31f);
    __m128 left = _mm_set1_ps(gains.left);
    __m128 right = _mm_set1_ps(gains.right);
    for (int32_t g = 0; g < groups; ++g) {
        const __m128i pairs = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(neighbours(data, uint32_t(position >> 32))),
                               _mm_cvtsi32_si128(neighbours(data, uint32_t((position + step) >> 32)))),
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(neighbours(data, uint32_t((position + 2 * step) >> 32))),
                               _mm_cvtsi32_si128(neighbours(data, uint32_t((position + 3 * step) >> 32)))));
        position += 4 * step;
        const __m128 s0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
        const __m128 s1 = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
        const __m128 fraction = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(lows, 1)), fractionScale);
        lows = _mm_add_epi32(lows, lowStride);
        const __m128 value = _mm_add_ps(s0, _mm_mul_ps(fraction, _mm_sub_ps(s1, s0)));
        if (ramp) {
            // The running sums, in the order one frame at a time takes them.
            float l = gains.left, r = gains.right;
            alignas(16) float ls[4], rs[4];
            for (int k = 0; k < 4; ++k) {
                ls[k] = l;
                rs[k] = r;
                l += gains.slopeLeft;
                r += gains.slopeRight;
            }
            gains.left = l;
            gains.right = r;
            left = _mm_load_ps(ls);
            right = _mm_load_ps(rs);
        }
        const __m128 l = _mm_mul_ps(value, left);
        const __m128 r = _mm_mul_ps(value, right);
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_unpackhi_ps(l, r)));
        out += 8;
    }
    return mixEachFrame(data, position, step, out, frames - 4 * groups, gains);
}
#else
uint64_t mixFrames(const int16_t* data, uint64_t position, uint64_t step, float* out, int32_t frames,
                   Gains& gains, bool /*ramp*/) {
    return mixEachFrame(data, position, step, out, frames, gains);
}
#endif

void mixVoice(Voice& voice, float* out, int32_t frames) {
    const Sample& sample = *voice.sample;
    const uint64_t loopEndFrame = uint64_t(sample.loopStart) + sample.loopLength;
    // Interpolation reads one entry past every reachable position.
    if (loopEndFrame == 0 || sample.data.size() < loopEndFrame + 1) {
        stopVoice(voice);
        return;
    }
    const uint64_t loopStart = uint64_t(sample.loopStart) << 32;
    const uint64_t loopEnd = loopEndFrame << 32;
    const uint64_t rawStep = stepOf(voice);
    const bool oddStep = (rawStep & 1) != 0;
    uint64_t position = positionOf(voice);
    while (frames > 0) {
        position &= kNotLowestBit;
        const bool backward = voice.direction == kDirectionBackward;
        const uint64_t step = backward ? rawStep + (rawStep & 1) : rawStep & kNotLowestBit;
        const uint64_t move = backward ? 0 - step : step;  // added to the position per frame
        const uint64_t toBoundary = framesToBoundary(position, step, !backward, oddStep, loopStart, loopEnd);
        int32_t n = toBoundary < uint64_t(frames) ? int32_t(toBoundary) : frames;
        Gains gains{};
        const bool ramp = prepareRamp(voice, n, gains);
        const bool atBoundary = uint64_t(n) == toBoundary;
        if (!ramp && voice.targetLeft == 0 && voice.targetRight == 0) {
            // Silent (a voice faded out by its partner keeps looping): only
            // the position moves, on the same straight line the mix follows.
            // The targets hold for the whole span, so the rest of it is
            // silent too; through a forward loop the position after any
            // number of turns is known at once.
            if (!backward && sample.loopType == kLoopForward && sample.loopLength != 0 &&
                skipForwardLoop(position, step, uint64_t(frames), loopStart, loopEnd)) {
                storePosition(voice, position);
                return;
            }
            position += uint64_t(n) * move;
        } else {
            position = mixFrames(sample.data.data(), position, move, out, n, gains, ramp);
        }
        if (ramp) finishRampSegment(voice, gains, n);
        out += 2 * n;
        frames -= n;
        if (!atBoundary) continue;
        if (sample.loopType == kLoopForward && sample.loopLength != 0) {
            const uint64_t length = loopEnd - loopStart;
            const uint64_t excess = position - loopEnd;
            position = loopStart + (excess < length ? excess : excess % length);
        } else if (sample.loopType == kLoopPingPong && sample.loopLength != 0) {
            reflectPingPong(position, voice.direction, loopStart, loopEnd);
        } else {
            stopVoice(voice);
            return;
        }
    }
    storePosition(voice, position);
}

void setTargets(Voice& voice) {
    voice.targetLeft = voice.volume * (255 - voice.pan) / 255;
    voice.targetRight = voice.volume * voice.pan / 255;
}

}  // namespace

void setMixRate(int32_t rate) {
    mixer.sampleRate = rate;
    mixer.rampFrames = std::max(1, rate * kRampFramesAtReference / kReferenceRate);
    mixer.rampStep = 1.0f / float(mixer.rampFrames);
}

void resetVoices() {
    for (int32_t i = 0; i < kVoiceCount; ++i) {
        mixer.voices[i] = Voice{};
        mixer.voices[i].index = i;
        mixer.voices[i].stepInteger = 1;
    }
}

void mixVoices(float* destination, int32_t frames) {
    if (frames <= 0 || destination == nullptr) return;
    for (int32_t i = 0; i < kVoiceCount; ++i) {
        if (mixer.voices[i].sample != nullptr) mixVoice(mixer.voices[i], destination, frames);
    }
}

void convertToPcm16(int16_t* destination, const float* source, int32_t frames) {
    if (frames <= 0 || destination == nullptr || source == nullptr) return;
    const int32_t count = frames * 2;
    int32_t i = 0;
#if defined(VORN_MIX_SSE2)
    // Clipped first, so that every value converts; the conversion rounds to
    // the nearest integer, ties to even (the processor's rounding mode), and
    // the saturating pack is then exact.
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(source + i), low), high));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(source + i + 4), low), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < count; ++i) {
        // Clipped, then rounded to the nearest integer, ties to even: adding
        // 1.5 x 2^23 leaves no fraction bits in a float, so the addition
        // itself rounds (exact for the 16-bit range).
        const float clipped = std::clamp(source[i], -32768.0f, 32767.0f);
        destination[i] = int16_t((clipped + kRoundingBias) - kRoundingBias);
    }
}

void triggerVoice(Channel& channel, const Sample* sample) {
    Voice* voice = channel.voice;
    if (voice->sample != nullptr) {
        const int32_t partnerIndex =
            voice->index < kPartnerDistance ? voice->index + kPartnerDistance : voice->index - kPartnerDistance;
        Voice& partner = mixer.voices[partnerIndex];
        partner = *voice;
        partner.index = partnerIndex;
        // The old sound plays on here and ramps down to silence.
        voice->volume = 0;
        voice->targetLeft = 0;
        voice->targetRight = 0;
        voice = &partner;
        channel.voice = voice;
    }
    voice->sample = sample;
    if (uint64_t(voice->startOffset) >= uint64_t(sample->loopStart) + sample->loopLength) voice->startOffset = 0;
    voice->position = voice->startOffset;
    voice->positionFraction = 0;
    voice->direction = kDirectionForward;
    voice->startOffset = 0;
    voice->gainLeft = voice->gainRight = 0;
    voice->rampRemaining = 0;
}

void setVoiceVolume(Voice& voice, int32_t volume) {
    voice.volume = volume;
    setTargets(voice);
}

void setVoicePan(Voice& voice, int32_t pan) {
    voice.pan = pan;
    setTargets(voice);
}

void setVoiceFrequency(Voice& voice, int32_t hz) {
    const int64_t f = std::max(hz, kMinimumFrequency);
    voice.stepInteger = uint32_t(f / mixer.sampleRate);
    voice.stepFraction = uint32_t((uint64_t(f % mixer.sampleRate) << 32) / uint64_t(mixer.sampleRate));
}

void resetVoicePosition(Voice& voice) {
    voice.positionFraction = 0;
    voice.position = 0;
    voice.startOffset = 0;
    // A backward direction kept here would run below the sample's start.
    voice.direction = kDirectionForward;
}
