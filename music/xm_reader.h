#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/file_hooks.h"

// Little-endian reads of a module through the file hooks, with positions in
// 64 bits so that offsets taken from the file can be added and compared
// without wrapping. A read cut short by the end of the file leaves the missing bytes
// 0, which is what every field of a fresh record holds.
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
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& error() const { return error_; }
    // Records what the load changed or left out of a file it takes.
    void repair(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::vector<std::string>& repairs() const { return repairs_; }

private:
    HookedFile& file_;
    int64_t size_;
    std::string error_;
    std::vector<std::string> repairs_;
};
