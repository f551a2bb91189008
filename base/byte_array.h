#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes with a capacity fixed at construction; an append to a full array is
// dropped without a message, like an append to a full PtrArray.
class ByteArray {
public:
    static constexpr int32_t kDefaultCapacity = 22000;

    explicit ByteArray(int32_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void append(uint8_t value) {
        if (int32_t(items_.size()) < capacity_) items_.push_back(value);
    }

    int32_t count() const { return int32_t(items_.size()); }
    int32_t capacity() const { return capacity_; }
    uint8_t operator[](int32_t i) const { return items_[size_t(i)]; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<uint8_t> items_;
    int32_t capacity_;
};
