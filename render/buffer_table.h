#pragma once

#include <cstdint>
#include <memory>

// Size of the null record at position 0 of every table; it has no data and
// the size is never read.
inline constexpr int32_t kNullRecordBytes = (1 << 24) - 1;

// One client-memory buffer: the renderer's own copy of the uploaded bytes.
struct BufferRecord {
    std::unique_ptr<uint8_t[]> data;
    int32_t handle = 0;
    int32_t size = 0;
};

// Fixed-capacity list of the client-memory buffers of one kind; the record at
// position i has handle i. Appending to a full table drops the record.
class BufferTable {
public:
    static constexpr int32_t kDefaultCapacity = 400;

    explicit BufferTable(int32_t capacity = kDefaultCapacity);

    void append(BufferRecord record);
    // Appends a record holding a copy of `sizeBytes` bytes of `data` under
    // `handle`; returns the handle, which is given out even when the table is
    // full and drops the record.
    int32_t appendCopy(const void* data, int32_t sizeBytes, int32_t handle);
    // The record at `position`, or null when there is none (a handle given
    // out after the table filled up, or never given out).
    const BufferRecord* record(int32_t position) const;
    int32_t count() const { return countRecords; }
    int32_t capacity() const { return capacityRecords; }

private:
    std::unique_ptr<BufferRecord[]> items;  // the whole capacity, from the start
    int32_t countRecords = 0;
    int32_t capacityRecords;
};
