#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A list of separately allocated records with a capacity fixed at
// construction. An append to a full list is dropped without a message: the
// scene format relies on that limit instead of growing.
template <class T>
class PtrArray {
public:
    static constexpr int32_t kDefaultCapacity = 22000;

    explicit PtrArray(int32_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // Returns the stored record, or null when the list was full.
    T* append(std::unique_ptr<T> item) {
        if (int32_t(items_.size()) >= capacity_) return nullptr;
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    template <class... Args>
    T* emplace(Args&&... args) {
        return append(std::make_unique<T>(std::forward<Args>(args)...));
    }

    int32_t count() const { return int32_t(items_.size()); }
    int32_t capacity() const { return capacity_; }
    bool empty() const { return items_.empty(); }
    T* operator[](int32_t i) const { return items_[size_t(i)].get(); }

    // Releases every record and the storage itself; the capacity stays.
    void release() { std::vector<std::unique_ptr<T>>().swap(items_); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    int32_t capacity_;
};
