#pragma once

#include <cstdint>

// The random numbers of the Microsoft C runtime's `rand`, which the original
// program drew its noise from: state = state * 214013 + 2531011, result
// (state >> 16) & 0x7FFF. The state is process-wide like the runtime's and
// starts at 1, so the textures are the pixels the original made.
int32_t runtimeRand();

// Sets the state as the runtime's `srand` does; 1 is the state at start.
void runtimeSrand(uint32_t seed);
