#include "texgen/noise.h"

#include <cmath>
#include <utility>

#include "texgen/runtime_random.h"
#include "texgen/truncate.h"

bool noiseStart = true;

namespace {

NoiseTables tables;

// ((rand mod 512) - 256) / 256: -1 to 255/256 in steps of 1/256.
float draw() { return float((runtimeRand() % 512) - 256) * 0.00390625f; }

// n draws, one a coordinate, x first, scaled by 1 / length as the original
// did (the squares summed in double in coordinate order). A zero-length
// draw would divide by zero; it becomes the unit x axis instead.
void drawUnit(float (&v)[3], int n) {
    double squares = 0.0;
    for (int k = 0; k < n; ++k) {
        v[k] = draw();
        squares += double(v[k]) * v[k];
    }
    const double length = std::sqrt(squares);
    const double scale = 1.0 / length;
    for (int k = 0; k < n; ++k) v[k] = length == 0.0 ? float(k == 0) : float(v[k] * scale);
}

}  // namespace

const NoiseTables& noiseTables() { return tables; }

void initNoise() {
    for (int32_t i = 0; i < kNoiseLatticeSize; ++i) {
        tables.permutation[i] = i;
        tables.gradients1[i] = draw();
        float v[3];
        drawUnit(v, 2);
        tables.gradients2[i] = {v[0], v[1]};
        drawUnit(v, 3);
        tables.gradients3[i] = {v[0], v[1], v[2]};
    }
    for (int32_t i = kNoiseLatticeSize - 1; i > 0; --i) {
        const int32_t j = runtimeRand() % kNoiseLatticeSize;
        std::swap(tables.permutation[i], tables.permutation[j]);
    }
    // In index order: entries 512 and 513 repeat 256 and 257, copied from 0
    // and 1 a moment before.
    for (int32_t i = 0; i < kNoiseLatticeSize + 2; ++i) {
        tables.permutation[kNoiseLatticeSize + i] = tables.permutation[i];
        tables.gradients1[kNoiseLatticeSize + i] = tables.gradients1[i];
        tables.gradients2[kNoiseLatticeSize + i] = tables.gradients2[i];
        tables.gradients3[kNoiseLatticeSize + i] = tables.gradients3[i];
    }
}

void startNoise() {
    if (!noiseStart) return;
    noiseStart = false;
    initNoise();
}

void restartNoise() {
    runtimeSrand(1);
    noiseStart = true;
}

NoiseAxis noiseAxis(float coordinate) {
    // The offset keeps coordinates down to -4096 positive, where truncation
    // is the floor; in double the sum is exact.
    const double t = double(coordinate) + 4096.0;
    const int32_t whole = truncateToInt32(t);
    NoiseAxis axis;
    axis.b0 = whole & (kNoiseLatticeSize - 1);
    axis.b1 = (axis.b0 + 1) & (kNoiseLatticeSize - 1);
    axis.r0 = t - double(whole);
    axis.r1 = float(axis.r0 - 1.0);
    axis.s = float(axis.r0 * axis.r0 * (3.0 - 2.0 * axis.r0));
    return axis;
}

float noise(float x, float y) {
    startNoise();
    const NoiseAxis ax = noiseAxis(x);
    const NoiseCell cell = noiseCell(tables, tables.permutation[ax.b0], tables.permutation[ax.b1], noiseAxis(y));
    return noiseInCell(cell, ax.r0, ax.r1, ax.s);
}
