/*
 * Keeps the renderer's copies of client-memory buffers in a table allocated to full capacity at
 * construction; appendCopy copies the bytes into a record and append stores it only while room
 * remains.
 */
#include "render/buffer_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

BufferTable::BufferTable(int32_t capacity)
    : items(std::make_unique<BufferRecord[]>(size_t(std::max(capacity, 0)))), capacityRecords(capacity) {}

void BufferTable::append(BufferRecord record) {
    if (countRecords < capacityRecords) items[countRecords++] = std::move(record);
}

int32_t BufferTable::appendCopy(const void* data, int32_t sizeBytes, int32_t handle) {
    BufferRecord record;
    // A negative size allocates and copies nothing, yet it is still stored as the record's size.
    record.data = std::make_unique<uint8_t[]>(size_t(std::max(sizeBytes, 0)));
    if (sizeBytes > 0) std::memcpy(record.data.get(), data, size_t(sizeBytes));
    record.size = sizeBytes;
    record.handle = handle;
    append(std::move(record));
    return handle;
}

const BufferRecord* BufferTable::record(int32_t position) const {
    if (position < 0 || position >= count()) {
        return nullptr;
    }
    return &items[position];
}
