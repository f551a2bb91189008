#pragma once

#include <cstdint>

// Truncation toward zero to int32 as the x86 conversion the original ran on
// does it: a value outside the int32 range, or NaN, gives 0x80000000. C++
// leaves that case undefined, so degenerate input goes through here.
inline int32_t truncateToInt32(double value) {
    return value > -2147483649.0 && value < 2147483648.0 ? int32_t(value) : INT32_MIN;
}
