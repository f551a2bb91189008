/*
 * Reads the module through the file hooks. The size is taken once, reads zero-fill whatever the
 * hook did not deliver, and the failure and repairs are kept until the loader takes them.
 */
#include "music/xm_reader.h"

#include <algorithm>
#include <cstring>

XmReader::XmReader(HookedFile& file) : file_(file) {
    // Origin 2 seeks to the end, so tell gives the size; a negative tell counts as an empty file.
    seekHookedFile(&file_, 0, 2);
    size_ = std::max(tellHookedFile(&file_), 0);
    seekHookedFile(&file_, 0, 0);
}

void XmReader::bytes(uint8_t* destination, int32_t count) {
    // The clamp keeps the memset count within 0..count even if the hook reports an error or more
    // bytes than asked.
    int32_t got = std::clamp(readHookedFile(destination, count, &file_), 0, count);
    std::memset(destination + got, 0, static_cast<size_t>(count - got));
}

uint8_t XmReader::u8() {
    uint8_t b[1];
    bytes(b, 1);
    return b[0];
}

uint16_t XmReader::u16() {
    uint8_t b[2];
    bytes(b, 2);
    return le16(b);
}

uint32_t XmReader::u32() {
    uint8_t b[4];
    bytes(b, 4);
    return le32(b);
}

void XmReader::seek(int64_t position) {
    seekHookedFile(&file_, static_cast<int32_t>(std::clamp<int64_t>(position, 0, size_)), 0);
}

int64_t XmReader::tell() { return tellHookedFile(&file_); }

bool XmReader::fail(LoadMessage message, int64_t a, int64_t b, int64_t c, int64_t d) {
    failed_ = true;
    failure_ = {message, {a, b, c, d}};
    return false;
}

void XmReader::repair(LoadMessage message, int64_t a, int64_t b, int64_t c, int64_t d) {
    repairs_.push_back({message, {a, b, c, d}});
}
