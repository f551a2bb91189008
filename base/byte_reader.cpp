/*
 * Reads little-endian values within one record: each read asks take first and moves the position
 * only after that, so a failed read leaves it unchanged and sets overrun.
 */
#include "base/byte_reader.h"

#include <cstring>

#include "base/console_text.h"

// Compares with the bytes left instead of adding to the position, so the test itself cannot
// overflow; take never moves the position.
bool ByteReader::take(int32_t bytes) {
    if (bytes > size_ - position_) {
        overrun_ = true;
        return false;
    }
    return true;
}

uint8_t ByteReader::readByte(bool present, uint8_t fallback) {
    if (!present || !take(1)) return fallback;
    return base_[position_++];
}

uint8_t ByteReader::readByteVerbose(bool present, uint8_t fallback) {
    if (!present || !take(1)) return fallback;
    uint8_t value = base_[position_];
    consoleText("data[%d] == %d\n", position_, value);
    position_ += 1;
    return value;
}

uint32_t ByteReader::readU32Quiet(bool present, uint32_t fallback) {
    if (!present || !take(4)) return fallback;
    const uint8_t* p = base_ + position_;
    position_ += 4;
    // Bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t ByteReader::readU32(bool present, uint32_t fallback) {
    if (!present || !take(4)) return fallback;
    const uint8_t* p = base_ + position_;
    // Each stored byte in plain %x, no padding: 00 FF 00 FF prints "0ff0ff".
    consoleText("getting uint, value:%x%x%x%x\n", p[0], p[1], p[2], p[3]);
    // The bytes were only printed so far; this read takes them.
    return readU32Quiet(true, fallback);
}

uint16_t ByteReader::readU16(bool present, uint16_t fallback) {
    if (!present || !take(2)) return fallback;
    const uint8_t* p = base_ + position_;
    position_ += 2;
    return uint16_t(p[0] | p[1] << 8);
}

float ByteReader::readFloat(bool present, float fallback) {
    if (!present || !take(4)) return fallback;
    uint32_t bits = readU32Quiet(true, 0);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vec3 ByteReader::readVec3(bool present, const Vec3& fallback) {
    // All 12 bytes are checked first, so a short record yields the whole fallback, never a vector
    // read in part.
    if (!present || !take(12)) return fallback;
    float x = readFloat(true, 0.0f);
    float y = readFloat(true, 0.0f);
    float z = readFloat(true, 0.0f);
    return {x, y, z};
}
