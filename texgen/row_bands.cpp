#include "texgen/row_bands.h"

#include <algorithm>

#include "base/thread.h"

namespace {

// Below this a band is not worth a thread.
constexpr int32_t kMinimumRowsPerBand = 32;
// More helpers than this machine has cores buy nothing.
constexpr int32_t kMaximumBands = 64;

struct Band {
    void (*run)(const void*, int32_t, int32_t);
    const void* context;
    int32_t firstRow;
    int32_t endRow;
};

void runBand(void* parameter) {
    const Band& band = *static_cast<const Band*>(parameter);
    band.run(band.context, band.firstRow, band.endRow);
}

}  // namespace

void forEachRowBand(int32_t rows, void (*run)(const void* context, int32_t firstRow, int32_t endRow),
                    const void* context) {
    const int32_t cores = std::min(platform::processorCount(), kMaximumBands);
    const int32_t bands = std::clamp(rows / kMinimumRowsPerBand, 1, cores);
    Band work[kMaximumBands];
    platform::Thread helpers[kMaximumBands - 1];
    int32_t first = 0;
    for (int32_t band = 0; band < bands - 1; ++band) {
        const int32_t end = first + rows / bands;
        work[band] = {run, context, first, end};
        // Without a thread the band is done here, in its turn.
        if (!helpers[band].start(runBand, &work[band])) runBand(&work[band]);
        first = end;
    }
    run(context, first, rows);
    for (int32_t band = 0; band < bands - 1; ++band) helpers[band].join();
}
