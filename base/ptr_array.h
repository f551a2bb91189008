#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// What every PtrArray does whatever its record type: the storage of the
// pointers, kept in one copy for all of them.
class PtrList {
public:
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }

protected:
    explicit PtrList(int32_t capacity) : capacity_(capacity) {}
    PtrList(PtrList&& other) noexcept
        : items_(std::exchange(other.items_, nullptr)),
          count_(std::exchange(other.count_, 0)),
          allocated_(std::exchange(other.allocated_, 0)),
          capacity_(other.capacity_) {}
    ~PtrList() = default;

    // Stores `item` at the end; false, storing nothing, when the list is full.
    bool push(void* item);
    // Deletes every record by `destroy` and frees the storage.
    void clear(void (*destroy)(void*));

    void** items_ = nullptr;
    int32_t count_ = 0;
    int32_t allocated_ = 0;  // pointers the storage holds
    int32_t capacity_;
};

// A list of separately allocated records with a capacity fixed at
// construction. An append to a full list is dropped without a message: the
// scene format relies on that limit instead of growing. The list owns its
// records.
template <class T>
class PtrArray : public PtrList {
public:
    static constexpr int32_t kDefaultCapacity = 22000;

    explicit PtrArray(int32_t capacity = kDefaultCapacity) : PtrList(capacity) {}
    PtrArray(PtrArray&& other) noexcept = default;
    PtrArray& operator=(PtrArray&& other) noexcept {
        if (this != &other) {
            release();
            items_ = std::exchange(other.items_, nullptr);
            count_ = std::exchange(other.count_, 0);
            allocated_ = std::exchange(other.allocated_, 0);
            capacity_ = other.capacity_;
        }
        return *this;
    }
    ~PtrArray() { release(); }

    // Returns the stored record, or null when the list was full.
    T* append(std::unique_ptr<T> item) {
        if (!push(item.get())) return nullptr;
        return item.release();
    }
    template <class... Args>
    T* emplace(Args&&... args) {
        return append(std::make_unique<T>(std::forward<Args>(args)...));
    }

    T* operator[](int32_t i) const { return static_cast<T*>(items_[i]); }

    // Releases every record and the storage itself; the capacity stays.
    void release() { clear(destroy); }

    T* const* begin() const { return reinterpret_cast<T* const*>(items_); }
    T* const* end() const { return begin() + count_; }

private:
    static void destroy(void* item) { delete static_cast<T*>(item); }
};
