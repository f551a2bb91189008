#include "music/memory_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
std::span<const uint8_t> sourceBytes;

MemoryFile& asFile(void* file) { return *static_cast<MemoryFile*>(file); }
}  // namespace

void setMemoryFileBytes(std::span<const uint8_t> bytes) { sourceBytes = bytes; }

void* memOpen(const char* /*name*/) {
    constexpr size_t kMaxSize = std::numeric_limits<int32_t>::max();
    return new MemoryFile{static_cast<int32_t>(std::min(sourceBytes.size(), kMaxSize)), 0,
                          sourceBytes.data()};
}

void memClose(void* file) { delete static_cast<MemoryFile*>(file); }

int32_t memRead(void* destination, int32_t count, void* file) {
    MemoryFile& f = asFile(file);
    // 64-bit sum: a count near INT32_MAX must not wrap; a negative one copies nothing.
    int64_t end = std::clamp<int64_t>(int64_t{f.position} + count, f.position, f.size);
    int32_t copied = static_cast<int32_t>(end - f.position);
    if (copied > 0) std::memcpy(destination, f.data + f.position, static_cast<size_t>(copied));
    f.position += copied;
    return copied;
}

void memSeek(void* file, int32_t offset, uint8_t origin) {
    MemoryFile& f = asFile(file);
    int64_t position;
    switch (origin) {
        case 0: position = offset; break;
        case 1: position = int64_t{f.position} + offset; break;
        case 2: position = int64_t{f.size} + offset; break;
        default: return;
    }
    // Kept inside the file at both ends: a position below 0 would make the
    // next read copy from before the data.
    f.position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, f.size));
}

int32_t memTell(void* file) { return asFile(file).position; }
