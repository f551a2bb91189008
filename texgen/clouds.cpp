#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "scene_model/operation_parameters.h"
#include "texgen/noise.h"
#include "texgen/pixel_arithmetic.h"
#include "texgen/row_bands.h"
#include "texgen/texture_operations.h"

namespace {

// 1/255 as the 32-bit float the original multiplied by.
constexpr float kInverse255 = 0.003921568859368563f;

// 2^31 no longer fits the original's int: higher octaves add nothing.
constexpr int32_t kHighestOctave = 30;

// t = amplitude * (1 + 1.4 n) lies in 0 .. 508 for every byte amplitude, as
// two-dimensional gradient noise with unit gradients stays within +-sqrt(1/2).
constexpr int32_t kTabulatedStrengths = 512;

// Each octave adds to every byte of a pixel without ever subtracting, so the
// saturated sum of the octaves is their plain sum saturated once. The plain
// sums go in four 16-bit lanes (31 octaves of 255 stay below 65536).
using ChannelSums = uint64_t;

ChannelSums spread(Pixel p) {
    ChannelSums lanes = 0;
    for (int c = 0; c < 4; ++c) lanes |= ChannelSums(channel(p, c)) << (16 * c);
    return lanes;
}

// Every lane above 255 becomes 255, then the lanes are packed into bytes.
Pixel saturated(ChannelSums lanes) {
    // Adding 0x7F00 sets a lane's top bit exactly when it is 256 or more.
    const ChannelSums over = ((lanes + 0x7F007F007F007F00ull) & 0x8000800080008000ull) >> 15;
    const ChannelSums bytes = (lanes & 0x00FF00FF00FF00FFull) | over * 0xFF;
    const ChannelSums pairs = bytes | bytes >> 8;
    return Pixel(pairs & 0xFFFF) | (Pixel(pairs >> 16) & 0xFFFF0000u);
}

// One octave: where every column falls in the noise lattice, as runs of
// columns sharing a cell, and what the octave adds to a pixel for each
// strength t.
class Octave {
public:
    struct CellRun {
        int32_t first, end;  // columns
        int32_t i, j;        // permutation entries of the cell's x corners
    };

    Octave(int32_t octave, int32_t firstOctave, Pixel colour, const float* columnPositions, size_t width,
           const NoiseTables& tables)
        : scale_(float(1 << octave)), halvings_(uint32_t(octave - firstOctave)), colour_(colour) {
        // Three values a column, each kind in a row of its own.
        columns_ = std::make_unique_for_overwrite<double[]>(3 * width);
        rx0_ = columns_.get();
        rx1_ = rx0_ + width;
        sx_ = rx1_ + width;
        // At most one run a column.
        runs_ = std::make_unique_for_overwrite<CellRun[]>(width);
        int32_t runCell = -1;
        for (size_t x = 0; x < width; ++x) {
            const NoiseAxis axis = noiseAxis(columnPositions[x] * scale_);
            rx0_[x] = axis.r0;
            rx1_[x] = axis.r1;
            sx_[x] = axis.s;
            if (runCount_ == 0 || axis.b0 != runCell) {
                runs_[runCount_++] = {int32_t(x), int32_t(x), tables.permutation[axis.b0], tables.permutation[axis.b1]};
                runCell = axis.b0;
            }
            runs_[runCount_ - 1].end = int32_t(x) + 1;
        }
        for (int32_t t = 0; t < kTabulatedStrengths; ++t) contributions_[size_t(t)] = spread(contribution(t));
    }

    NoiseAxis rowAxis(float v) const { return noiseAxis(v * scale_); }
    std::span<const CellRun> runs() const { return {runs_.get(), runCount_}; }

    // amplitude * n * 1.4 + amplitude, before its truncation to the
    // strength t, for the columns of one run on the row `cell` was made for.
    void strengthsInRun(const NoiseCell& cell, const CellRun& run, double amplitude,
                        double* __restrict strengths) const {
        const double* rx0 = rx0_;
        const double* rx1 = rx1_;
        const double* sx = sx_;
        for (int32_t x = run.first, end = run.end; x < end; ++x) {
            const float n = noiseInCell(cell, rx0[x], rx1[x], sx[x]);
            strengths[x] = amplitude * double(n) * 1.4 + amplitude;
        }
    }

    ChannelSums contributionFor(double strength) const {
        if (strength >= 0.0 && strength < double(kTabulatedStrengths)) return contributions_[size_t(int32_t(strength))];
        // Only keeps a value that cannot occur inside the table.
        return contributions_[strength > 0.0 ? kTabulatedStrengths - 1 : 0];
    }

private:
    // The colour at (t >> halvings) / 255 of its strength.
    Pixel contribution(int32_t t) const {
        const uint32_t halved = uint32_t(t) >> halvings_;
        return scaleColour(colour_, float(double(halved) * kInverse255));
    }

    float scale_;
    uint32_t halvings_;
    Pixel colour_;
    // Per column: the offset in the cell, the offset from its far side (held
    // as a float) and the fade (a float), widened once here.
    std::unique_ptr<double[]> columns_;
    double *rx0_, *rx1_, *sx_;
    std::unique_ptr<CellRun[]> runs_;
    size_t runCount_ = 0;
    std::array<ChannelSums, kTabulatedStrengths> contributions_;
};

}  // namespace

void Clouds::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    firstOctave = readParameter<kParameters, 0>(reader, presence);
    endOctave = readParameter<kParameters, 1>(reader, presence);
    amplitude = readParameter<kParameters, 2>(reader, presence);
    colour = readParameter<kParameters, 3>(reader, presence);
}

void Clouds::apply() {
    const int32_t width = canvas->width, height = canvas->height;
    std::fill_n(canvas->pixels.get(), size_t(canvas->pixelCount()), Pixel(0));
    // Every Clouds draws new tables; the first one of the run draws twice,
    // as its first noise call still finds noiseStart set.
    initNoise();
    const int32_t end = std::min<int32_t>(endOctave, kHighestOctave + 1);
    if (firstOctave >= end || width <= 0 || height <= 0) return;
    startNoise();

    // Both coordinates are divided by the width.
    const auto columnPositions = std::make_unique_for_overwrite<float[]>(size_t(width));
    for (int32_t x = 0; x < width; ++x) columnPositions[size_t(x)] = float(x) / float(width);
    const NoiseTables& tables = noiseTables();
    const int32_t octaveCount = end - firstOctave;
    const auto octaves = std::make_unique<std::unique_ptr<Octave>[]>(size_t(octaveCount));
    for (int32_t octave = firstOctave; octave < end; ++octave) {
        octaves[size_t(octave - firstOctave)] = std::make_unique<Octave>(octave, firstOctave, colour, columnPositions.get(), size_t(width), tables);
    }

    // All random draws are done: the rows can be shared out.
    forEachRowBand(height, [&](int32_t firstRow, int32_t endRow) {
        std::vector<double> strengths(static_cast<size_t>(width));
        std::vector<ChannelSums> sums(static_cast<size_t>(width));
        for (int32_t y = firstRow; y < endRow; ++y) {
            const float v = float(y) / float(width);
            std::fill_n(sums.data(), width, ChannelSums(0));
            for (int32_t k = 0; k < octaveCount; ++k) {
                const Octave& octave = *octaves[size_t(k)];
                const NoiseAxis rowAxis = octave.rowAxis(v);
                for (const Octave::CellRun& run : octave.runs()) {
                    octave.strengthsInRun(noiseCell(tables, run.i, run.j, rowAxis), run, amplitude, strengths.data());
                }
                for (int32_t x = 0; x < width; ++x) sums[size_t(x)] += octave.contributionFor(strengths[size_t(x)]);
            }
            Pixel* row = &canvas->at(0, y);
            for (int32_t x = 0; x < width; ++x) row[x] = saturated(sums[size_t(x)]);
        }
    });
}
