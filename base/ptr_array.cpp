#include "base/ptr_array.h"

#include <algorithm>

bool PtrList::push(void* item) {
    if (count_ >= capacity_) return false;
    if (count_ == allocated_) {
        // Doubling, up to the capacity: the records never move, only the
        // pointers to them.
        const int32_t grown = std::min(std::max(2 * allocated_, 8), capacity_);
        void** items = new void*[size_t(grown)];
        std::copy(items_, items_ + count_, items);
        delete[] items_;
        items_ = items;
        allocated_ = grown;
    }
    items_[count_++] = item;
    return true;
}

void PtrList::clear(void (*destroy)(void*)) {
    for (int32_t i = 0; i < count_; ++i) destroy(items_[i]);
    delete[] items_;
    items_ = nullptr;
    count_ = 0;
    allocated_ = 0;
}
