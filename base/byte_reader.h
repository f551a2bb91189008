#pragma once

#include <cstdint>

#include "math/vec3.h"

// A cursor over one record of the scene data. Every read takes a presence
// flag and a default: an absent field consumes nothing and yields the
// default. The reader knows where its record ends; a read that would pass
// the end yields the default, consumes nothing and marks the reader overrun,
// so malformed data can never make it read outside its bytes.
class ByteReader {
public:
    ByteReader(const uint8_t* base, int32_t size) : base_(base), size_(size < 0 ? 0 : size) {}

    uint8_t readByte(bool present, uint8_t fallback);
    uint8_t readByteVerbose(bool present, uint8_t fallback);  // prints "data[%d] == %d"
    uint32_t readU32(bool present, uint32_t fallback);        // prints "getting uint, value:..."
    uint32_t readU32Quiet(bool present, uint32_t fallback);
    uint16_t readU16(bool present, uint16_t fallback);
    float readFloat(bool present, float fallback);
    Vec3 readVec3(bool present, const Vec3& fallback);

    const uint8_t* cursor() const { return base_ + position_; }
    int32_t position() const { return position_; }
    int32_t remaining() const { return size_ - position_; }
    bool overrun() const { return overrun_; }

private:
    bool take(int32_t bytes);  // true when `bytes` more are available

    const uint8_t* base_;
    int32_t size_;
    int32_t position_ = 0;
    bool overrun_ = false;
};
