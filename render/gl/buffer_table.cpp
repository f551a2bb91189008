/*
 * Storage is reserved to full capacity at construction; append drops any record past it, and
 * record returns null outside the stored range.
 */
#include "render/gl/buffer_table.h"

#include <utility>

BufferTable::BufferTable(int32_t capacity) : capacityRecords(capacity) {
    items.reserve(size_t(capacity));
}

void BufferTable::append(BufferRecord record) {
    if (count() < capacityRecords) {
        items.push_back(std::move(record));
    }
}

const BufferRecord* BufferTable::record(int32_t position) const {
    if (position < 0 || position >= count()) {
        return nullptr;
    }
    return &items[size_t(position)];
}
