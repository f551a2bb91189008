/*
 * Provides the sound synthesis helpers: a xorshift noise source, peak normalisation, sums of sine
 * harmonics, and the tuning arithmetic that converts between a cycle length or relative note and
 * the sample rate a C-4 note plays at.
 */
#include "tools/compose/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMiddleCRateHz = 8363.0;  // C-4 with relative note 0
constexpr double kConcertAHz = 440.0;
constexpr int kSemitonesFromCToA = 9;
constexpr int kFinetuneStepsPerSemitone = 128;

}  // namespace

float NoiseGenerator::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by 2^31 maps the full 0..2^32-1 state onto -1 up to just under 1.
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

void normalise(std::vector<float>& wave, float peak) {
    float largest = 0.0f;
    for (float x : wave) largest = std::max(largest, std::fabs(x));
    if (largest == 0.0f) return;
    for (float& x : wave) x *= peak / largest;
}

float harmonicSum(const std::vector<float>& amplitudes, double phase) {
    double sum = 0.0;
    for (size_t k = 1; k <= amplitudes.size(); ++k)
        sum += amplitudes[k - 1] * std::sin(2.0 * std::numbers::pi * static_cast<double>(k) * phase);
    return static_cast<float>(sum);
}

// Example with a 32-frame cycle: wanted 440 * 2^(-9/12) ≈ 261.63 Hz, played 8363 / 32 ≈ 261.34 Hz,
// so about 0.019 semitones, giving relative note 0 and finetune round(0.019 * 128) = 2.
Tuning tuneCycle(double cycleFrames) {
    // Semitones between the cycle's pitch on C-4 and the C-4 of A = 440 Hz.
    const double playedHz = kMiddleCRateHz / cycleFrames;
    const double wantedHz = kConcertAHz * std::exp2(-kSemitonesFromCToA / 12.0);
    const double semitones = 12.0 * std::log2(wantedHz / playedHz);
    Tuning t;
    // Rounding to the nearest semitone leaves a fraction within ±0.5, so finetune stays within
    // -64..64.
    const long whole = std::lround(semitones);
    t.relativeNote = static_cast<int8_t>(whole);
    t.finetune = static_cast<int8_t>(std::lround((semitones - static_cast<double>(whole)) * kFinetuneStepsPerSemitone));
    return t;
}

// Example: relative note 12 gives twice 8363, 16726 Hz.
double rateForRelativeNote(int relativeNote) {
    return kMiddleCRateHz * std::exp2(relativeNote / 12.0);
}
