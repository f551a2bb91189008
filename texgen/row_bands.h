#pragma once

#include <cstdint>

// Runs band(context, firstRow, endRow) over the rows 0 .. rows - 1, split
// into one band per core; the calling thread takes the last band. The pixel
// loops that use it draw no random numbers and write only their own rows, so
// the pixels do not depend on the split.
void forEachRowBand(int32_t rows, void (*band)(const void* context, int32_t firstRow, int32_t endRow),
                    const void* context);

// The same for any callable work(firstRow, endRow).
template <typename Work>
void forEachRowBand(int32_t rows, const Work& work) {
    forEachRowBand(
        rows,
        [](const void* context, int32_t firstRow, int32_t endRow) {
            (*static_cast<const Work*>(context))(firstRow, endRow);
        },
        &work);
}
