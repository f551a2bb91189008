#pragma once

#include <cstdint>
#include <functional>

// Runs work(firstRow, endRow) over the rows 0 .. rows - 1, split into one
// band per core; the calling thread takes the last band. The pixel loops
// that use it draw no random numbers and write only their own rows, so the
// pixels do not depend on the split.
void forEachRowBand(int32_t rows, const std::function<void(int32_t, int32_t)>& work);
