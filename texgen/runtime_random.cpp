/*
 * A linear congruential generator whose single process-wide state is shared by both functions.
 */
#include "texgen/runtime_random.h"

namespace {
uint32_t state = 1;
}

int32_t runtimeRand() {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
}

void runtimeSrand(uint32_t seed) { state = seed; }
