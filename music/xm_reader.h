#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "music/file_hooks.h"
#include "music/load_messages.h"

// Little-endian reads of a module through the file hooks, with positions in
// 64 bits so that offsets taken from the file can be added and compared
// without wrapping. A read cut short by the end of the file leaves the missing bytes
// 0, which is what every field of a fresh record holds.
// Little-endian values in bytes already read.
inline uint16_t le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
inline uint32_t le32(const uint8_t* b) { return le16(b) | static_cast<uint32_t>(le16(b + 2)) << 16; }

class XmReader {
public:
    explicit XmReader(HookedFile& file);

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void bytes(uint8_t* destination, int32_t count);

    // Absolute; clamped into the file.
    void seek(int64_t position);
    void skip(int32_t count) { seek(tell() + count); }
    int64_t tell();
    int64_t size() const { return size_; }
    // True when `count` bytes from `position` lie inside the file.
    bool fits(int64_t position, int64_t count) const { return position + count <= size_; }

    // Records why the load stops; always false, for `return in.fail(...)`.
    bool fail(LoadMessage message, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0);
    bool failed() const { return failed_; }
    const LoadNote& failure() const { return failure_; }
    // Records what the load changed or left out of a file it takes.
    void repair(LoadMessage message, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0);
    std::vector<LoadNote> takeRepairs() { return std::move(repairs_); }

private:
    HookedFile& file_;
    int64_t size_;
    bool failed_ = false;
    LoadNote failure_{};
    std::vector<LoadNote> repairs_;
};
