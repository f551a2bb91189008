/*
 * Checks that the buffer table keeps appended records at their positions up to its capacity and
 * ignores appends beyond it. Any position outside 0 to count − 1, negative ones included, reads
 * back as a null record.
 */
#include "render/buffer_table.h"

#include <gtest/gtest.h>

namespace {

BufferRecord recordWithHandle(int32_t handle) {
    BufferRecord record;
    record.handle = handle;
    return record;
}

TEST(BufferTable, KeepsRecordsAtTheirPositionsAndDropsAppendsWhenFull) {
    BufferTable table(3);
    for (int32_t handle = 0; handle < 5; ++handle) {
        table.append(recordWithHandle(handle));
    }
    EXPECT_EQ(table.count(), 3);
    for (int32_t position = 0; position < 3; ++position) {
        ASSERT_NE(table.record(position), nullptr);
        EXPECT_EQ(table.record(position)->handle, position);
    }
    // Handles given out after the table filled have no record to read.
    EXPECT_EQ(table.record(3), nullptr);
    EXPECT_EQ(table.record(4), nullptr);
    EXPECT_EQ(table.record(-1), nullptr);
}

// Without an argument the table has 400 slots.
TEST(BufferTable, DefaultCapacityIs400) { EXPECT_EQ(BufferTable().capacity(), 400); }

}  // namespace
