#include "render/buffer_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

BufferTable::BufferTable(int32_t capacity) : capacityRecords(capacity) {
    items.reserve(size_t(capacity));
}

void BufferTable::append(BufferRecord record) {
    if (count() < capacityRecords) {
        items.push_back(std::move(record));
    }
}

int32_t BufferTable::appendCopy(const void* data, int32_t sizeBytes, int32_t handle) {
    BufferRecord record;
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
    return &items[size_t(position)];
}
