#include "texgen/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Every row is worked on exactly once, in bands that each cover whole rows,
// however the rows split over the cores.
TEST(RowBands, EveryRowIsWorkedOnOnce) {
    for (const int32_t rows : {0, 1, 31, 32, 33, 64, 255, 256, 1000}) {
        SCOPED_TRACE(rows);
        std::vector<std::atomic<int>> visits(size_t(rows) + 1);
        forEachRowBand(rows, [&](int32_t firstRow, int32_t endRow) {
            EXPECT_LE(0, firstRow);
            EXPECT_LE(firstRow, endRow);
            EXPECT_LE(endRow, rows);
            for (int32_t row = firstRow; row < endRow; ++row) visits[size_t(row)].fetch_add(1);
        });
        for (int32_t row = 0; row < rows; ++row) EXPECT_EQ(visits[size_t(row)].load(), 1) << "row " << row;
    }
}

}  // namespace
