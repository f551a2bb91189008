#pragma once

#include <cstdint>
#include <vector>

// Small building blocks for the composer's sampled instruments. Everything
// is computed from fixed numbers and an own noise generator, so the same
// program writes the same bytes on every run.

// xorshift32: a tiny generator with a fixed seed, independent of any
// library's rand.
class NoiseGenerator {
public:
    explicit NoiseGenerator(uint32_t seed) : state_(seed) {}
    float next();  // uniform in -1..1

private:
    uint32_t state_;
};

// Scales the wave so that its largest magnitude is `peak` (a silent wave is
// left alone).
void normalise(std::vector<float>& wave, float peak);

// One frame of a sum of sines: harmonic k (from 1) with amplitude
// amplitudes[k - 1], at `phase` turns of the fundamental.
float harmonicSum(const std::vector<float>& amplitudes, double phase);

// The relative note and finetune that make a looped cycle of `cycleFrames`
// frames sound at the pitch of the pattern note (note C-4 plays the sample
// at 8363 Hz).
struct Tuning {
    int8_t relativeNote = 0;
    int8_t finetune = 0;
};
Tuning tuneCycle(double cycleFrames);

// The rate at which note C-4 plays a sample of relative note `relativeNote`:
// the rate a one-shot sound is made at to play at its own speed on C-4.
double rateForRelativeNote(int relativeNote);
