#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Bytes with a capacity fixed at construction; an append to a full array is
// dropped without a message, like an append to a full PtrArray.
class ByteArray {
public:
    static constexpr int32_t kDefaultCapacity = 22000;

    explicit ByteArray(int32_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void append(uint8_t value) {
        if (count_ >= capacity_) return;
        // The whole capacity at the first byte: no growth code.
        if (!items_) items_ = std::make_unique_for_overwrite<uint8_t[]>(size_t(capacity_));
        items_[count_++] = value;
    }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    uint8_t operator[](int32_t i) const { return items_[i]; }

    const uint8_t* begin() const { return items_.get(); }
    const uint8_t* end() const { return items_.get() + count_; }

private:
    std::unique_ptr<uint8_t[]> items_;
    int32_t count_ = 0;
    int32_t capacity_;
};
