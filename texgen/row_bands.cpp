#include "texgen/row_bands.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Below this a band is not worth a thread.
constexpr int32_t kMinimumRowsPerBand = 32;

}  // namespace

void forEachRowBand(int32_t rows, const std::function<void(int32_t, int32_t)>& work) {
    const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t bands = std::clamp(rows / kMinimumRowsPerBand, 1, cores);
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(bands - 1));
    int32_t first = 0;
    for (int32_t band = 0; band < bands - 1; ++band) {
        const int32_t end = first + rows / bands;
        helpers.emplace_back(work, first, end);
        first = end;
    }
    work(first, rows);
    for (std::thread& helper : helpers) helper.join();
}
