#pragma once

#include <cstdint>

#include "math/vec3.h"

// Two-dimensional gradient noise (Perlin's, with a 256-entry permutation and
// the cubic fade 3t^2 - 2t^3), filled from runtimeRand.

struct Gradient2 {
    float x, y;
};

// Entries 256-513 repeat entries 0-257, so lookups never wrap.
constexpr int32_t kNoiseLatticeSize = 256;
constexpr int32_t kNoiseTableEntries = 2 * kNoiseLatticeSize + 2;

struct NoiseTables {
    int32_t permutation[kNoiseTableEntries];
    // gradients1 and gradients3 are never read: they are filled because
    // their draws belong to the random sequence.
    float gradients1[kNoiseTableEntries];
    Gradient2 gradients2[kNoiseTableEntries];
    Vec3 gradients3[kNoiseTableEntries];
};

// Set at program start; the first `noise` call clears it and fills the
// tables, even when `initNoise` has filled them already.
extern bool noiseStart;

const NoiseTables& noiseTables();

// Fills every table from the next 1791 random numbers.
void initNoise();

// The noise at (x, y), about -0.71 to 0.71; 0 at whole coordinates.
float noise(float x, float y);

// What `noise` does first: when `noiseStart` is set, clear it and initNoise.
void startNoise();

// Back to the state at program start (generator state 1, `noiseStart` set),
// so the scene's textures can be built again with the same pixels.
void restartNoise();

// One coordinate's lattice cell and its place in it. Where the original
// spilled a value to a 32-bit float it is a float here; the rest keeps the
// double precision of its x87 registers.
struct NoiseAxis {
    int32_t b0, b1;
    double r0;
    float r1;
    float s;  // the fade of r0
};

NoiseAxis noiseAxis(float coordinate);

// One lattice cell seen from one row: the x components of its four corner
// gradients and the y terms of their dot products, which stay the same for
// every x in the cell. `i` and `j` are the permutation entries of the
// cell's x corners.
struct NoiseCell {
    double g00x, g10x, g01x, g11x;
    double y00, y10, y01, y11;
    double sy;
};

inline NoiseCell noiseCell(const NoiseTables& tables, int32_t i, int32_t j, const NoiseAxis& y) {
    const int32_t* p = tables.permutation;
    const Gradient2* g = tables.gradients2;
    const Gradient2 g00 = g[p[i + y.b0]], g10 = g[p[j + y.b0]];
    const Gradient2 g01 = g[p[i + y.b1]], g11 = g[p[j + y.b1]];
    return {g00.x, g10.x, g01.x, g11.x, g00.y * y.r0, g10.y * y.r0, g01.y * double(y.r1), g11.y * double(y.r1), y.s};
}

// The noise at x inside `cell`: dot products with the corner offsets, then
// the fades. a is held as a float, b is not, as in the original.
inline float noiseInCell(const NoiseCell& cell, double rx0, double rx1, double sx) {
    double u = cell.g00x * rx0 + cell.y00;
    double v = cell.g10x * rx1 + cell.y10;
    const float a = float(u + sx * (v - u));
    u = cell.g01x * rx0 + cell.y01;
    v = cell.g11x * rx1 + cell.y11;
    const double b = u + sx * (v - u);
    return float(a + cell.sy * (b - a));
}
