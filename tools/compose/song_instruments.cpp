#include "tools/compose/song_instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/compose/synth.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kPeak = 0.95f;

// Pans: 0 left, 255 right. Kick, snare, bass and pad stay in the middle,
// the hi-hat a little to the right; the chip and the lead sit on opposite
// sides so that they do not mask each other.
constexpr uint8_t kCentrePan = 128;
constexpr uint8_t kChipPan = 88;
constexpr uint8_t kLeadPan = 168;
constexpr uint8_t kHiHatPan = 152;

XmSample oneShot(const char* name, std::vector<float> wave, int relativeNote, uint8_t volume) {
    XmSample s;
    s.name = name;
    s.wave = std::move(wave);
    s.relativeNote = static_cast<int8_t>(relativeNote);
    s.volume = volume;
    s.pan = kCentrePan;
    return s;
}

// A tonal sample whose loop is one cycle of `cycleFrames` frames (or, for a
// ping-pong loop, half of a cycle of twice that length played there and back).
XmSample looped(const char* name, std::vector<float> wave, XmLoop loop, uint32_t loopStartFrames, double cycleFrames,
                uint8_t volume, uint8_t pan) {
    XmSample s;
    s.name = name;
    s.loop = loop;
    s.loopStartFrames = loopStartFrames;
    s.loopLengthFrames = static_cast<uint32_t>(wave.size()) - loopStartFrames;
    s.wave = std::move(wave);
    const Tuning t = tuneCycle(cycleFrames);
    s.relativeNote = t.relativeNote;
    s.finetune = t.finetune;
    s.volume = volume;
    s.pan = pan;
    return s;
}

// A sine whose pitch falls from 200 Hz to 48 Hz in a few tens of
// milliseconds, a click of noise on top, driven into soft saturation.
XmSample kick() {
    constexpr int kRelativeNote = -5;  // made at about 6.3 kHz: a kick has little above 3 kHz
    constexpr double kSeconds = 0.18;
    const double rate = rateForRelativeNote(kRelativeNote);
    const int frames = static_cast<int>(kSeconds * rate);
    NoiseGenerator noise(0x4B1C0001u);
    std::vector<float> wave(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        phase += (48.0 + 152.0 * std::exp(-t / 0.022)) / rate;
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.055);
        const double click = 0.6 * noise.next() * std::exp(-t / 0.0015);
        const double fadeOut = std::min(1.0, (frames - n) / 64.0);  // no step at the end
        wave[static_cast<size_t>(n)] = static_cast<float>(std::tanh(2.2 * (body + click)) * fadeOut);
    }
    normalise(wave, kPeak);
    return oneShot("kick", std::move(wave), kRelativeNote, 64);
}

// A short falling tone for the drum's body and a longer burst of brightened
// noise for its wires.
XmSample snare() {
    constexpr int kRelativeNote = 12;  // made at about 16.7 kHz: the wires need the top end
    constexpr double kSeconds = 0.14;
    const double rate = rateForRelativeNote(kRelativeNote);
    const int frames = static_cast<int>(kSeconds * rate);
    NoiseGenerator noise(0x5A4E0002u);
    std::vector<float> wave(static_cast<size_t>(frames));
    double phase = 0.0;
    float previous = 0.0f;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        phase += (180.0 + 70.0 * std::exp(-t / 0.008)) / rate;
        const double tone = 0.8 * std::sin(kTwoPi * phase) * std::exp(-t / 0.03);
        const float white = noise.next();
        const double wires = (0.55 * white + 0.45 * (white - previous)) * std::exp(-t / 0.045);
        previous = white;
        const double fadeOut = std::min(1.0, (frames - n) / 64.0);
        wave[static_cast<size_t>(n)] = static_cast<float>(std::tanh(1.6 * (tone + wires)) * fadeOut);
    }
    normalise(wave, kPeak);
    return oneShot("snare", std::move(wave), kRelativeNote, 56);
}

// High-passed noise in a forward loop, played fast; the patterns give it
// its length with volume slides, short for a closed hat, longer for an open
// one.
XmSample hiHat() {
    constexpr int kRelativeNote = 24;  // about 33 kHz: the loop repeats only 33 times a second
    constexpr int kFrames = 1024;
    NoiseGenerator noise(0x4A710003u);
    std::vector<float> wave(kFrames);
    float previous = 0.0f, previousDifference = 0.0f;
    for (float& x : wave) {
        const float white = noise.next();
        const float difference = white - previous;
        x = difference - 0.5f * previousDifference;  // second pass: less hiss below 4 kHz
        previous = white;
        previousDifference = difference;
    }
    normalise(wave, 0.8f);
    XmSample s = oneShot("hihat", std::move(wave), kRelativeNote, 40);
    s.loop = XmLoop::forward;
    s.loopLengthFrames = kFrames;
    s.pan = kHiHatPan;
    return s;
}

// Saw and square mixed, through a resonant low-pass that closes over the
// first three cycles: a pluck at the start, then one dark cycle looped.
XmSample bass() {
    constexpr int kCycleFrames = 128;
    constexpr int kAttackCycles = 3;
    constexpr int kHarmonics = 40;
    constexpr int kLoopStart = kCycleFrames * kAttackCycles;
    constexpr double kOpenCutoff = 26.0, kClosedCutoff = 6.0;  // in harmonics
    std::vector<float> wave(kLoopStart + kCycleFrames);
    std::vector<float> amplitudes(kHarmonics);
    for (int n = 0; n < static_cast<int>(wave.size()); ++n) {
        const double closing = n < kLoopStart ? 1.0 - static_cast<double>(n) / kLoopStart : 0.0;
        const double cutoff = kClosedCutoff + (kOpenCutoff - kClosedCutoff) * closing * closing;
        for (int k = 1; k <= kHarmonics; ++k) {
            const double shape = (k % 2 ? 1.0 : 0.6) / k;
            const double lowPass = 1.0 / (1.0 + std::pow(k / cutoff, 4.0));
            const double resonance = 1.0 + 1.2 * std::exp(-std::pow((k - cutoff) / 1.5, 2.0));
            amplitudes[static_cast<size_t>(k - 1)] = static_cast<float>(shape * lowPass * resonance);
        }
        wave[static_cast<size_t>(n)] = harmonicSum(amplitudes, static_cast<double>(n) / kCycleFrames);
    }
    normalise(wave, kPeak);
    return looped("bass", std::move(wave), XmLoop::forward, kLoopStart, kCycleFrames, 48, kCentrePan);
}

// One 16-bit cycle between a saw and a square, its top smoothed (Lanczos)
// so that the highest notes stay below half the output rate.
XmSample lead() {
    constexpr int kCycleFrames = 64;
    constexpr int kHarmonics = 20;
    std::vector<float> amplitudes(kHarmonics);
    for (int k = 1; k <= kHarmonics; ++k) {
        const double x = std::numbers::pi * k / (kHarmonics + 1);
        amplitudes[static_cast<size_t>(k - 1)] = static_cast<float>((k % 2 ? 1.0 : 0.45) / k * std::sin(x) / x);
    }
    std::vector<float> wave(kCycleFrames);
    for (int n = 0; n < kCycleFrames; ++n)
        wave[static_cast<size_t>(n)] = harmonicSum(amplitudes, static_cast<double>(n) / kCycleFrames);
    normalise(wave, kPeak);
    XmSample s = looped("lead", std::move(wave), XmLoop::forward, 0, kCycleFrames, 38, kLeadPan);
    s.bits = 16;
    return s;
}

// An organ-like open fifth (root, fifth, octaves and a soft sub-octave) as a
// sum of cosines over half a period. The ping-pong loop plays it forward
// and back, which is the whole even waveform: half the data for the same
// sound.
XmSample pad() {
    constexpr int kHalfPeriodFrames = 256;
    struct Partial {
        int harmonic;  // of the full period; 2 is the note played
        double amplitude;
    };
    constexpr Partial kPartials[] = {{1, 0.25}, {2, 1.0}, {3, -0.6},  {4, 0.45},
                                     {6, -0.3}, {8, 0.2}, {12, -0.1}, {16, 0.05}};
    std::vector<float> wave(kHalfPeriodFrames);
    for (int n = 0; n < kHalfPeriodFrames; ++n) {
        double sum = 0.0;
        for (const Partial& p : kPartials)
            sum += p.amplitude * std::cos(std::numbers::pi * p.harmonic * n / kHalfPeriodFrames);
        wave[static_cast<size_t>(n)] = static_cast<float>(sum);
    }
    normalise(wave, kPeak);
    // The note's cycle is the half period: harmonic 2 of the full one.
    XmSample s = looped("pad", std::move(wave), XmLoop::pingPong, 0, kHalfPeriodFrames, 44, kCentrePan);
    s.bits = 16;
    return s;
}

// A plain square, 32 frames: the arpeggio chords and broken-chord figures.
XmSample chip() {
    constexpr int kCycleFrames = 32;
    std::vector<float> wave(kCycleFrames);
    for (int n = 0; n < kCycleFrames; ++n) wave[static_cast<size_t>(n)] = n < kCycleFrames / 2 ? 0.7f : -0.7f;
    return looped("chip", std::move(wave), XmLoop::forward, 0, kCycleFrames, 36, kChipPan);
}

XmInstrument withSample(const char* name, XmSample sample) {
    XmInstrument in;
    in.name = name;
    in.sample = std::move(sample);
    return in;
}

XmInstrument empty(const char* name) {
    XmInstrument in;
    in.name = name;
    return in;
}

}  // namespace

std::vector<XmInstrument> songInstruments(const std::vector<const char*>& credits) {
    XmInstrument padInstrument = withSample("pad", pad());
    // A slow swell held at the sustain point; after a key off it dies away
    // over about a second.
    padInstrument.volumeEnvelope = {{0, 0}, {20, 56}, {40, 46}, {90, 0}};
    padInstrument.volumeSustainPoint = 2;
    padInstrument.fadeout = 512;

    std::vector<XmInstrument> instruments;
    instruments.push_back(withSample("kick", kick()));
    instruments.push_back(withSample("snare", snare()));
    instruments.push_back(withSample("hihat", hiHat()));
    instruments.push_back(withSample("bass", bass()));
    instruments.push_back(withSample("lead", lead()));
    instruments.push_back(std::move(padInstrument));
    instruments.push_back(withSample("chip", chip()));
    for (const char* line : credits) instruments.push_back(empty(line));
    return instruments;
}
