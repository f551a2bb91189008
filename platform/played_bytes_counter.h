#pragma once

#include <cstdint>

namespace platform {

// A waveOut device's answer to "where are you playing?".
struct DevicePosition {
    enum class Unit { Bytes, Samples, Other };
    bool ok = false;  // the query succeeded
    Unit unit = Unit::Bytes;
    uint32_t value = 0;  // wraps at 2^32
};

// Turns a device's 32-bit play positions into the bytes played since the
// start: a count that never wraps (the device's wraps after 6.7 hours at
// 176,400 bytes per second) and never steps back. A step back would
// make the output thread mix a whole ring ahead of the play cursor, and a
// failed query read as 0 would count as a lap (about 1.2 s of jump at 44100
// Hz stereo, and the music then runs ahead of the ring).
class PlayedBytesCounter {
public:
    explicit PlayedBytesCounter(uint32_t bytesPerFrame) : bytesPerFrame_(bytesPerFrame) {}

    void restart() {
        last_ = 0;
        total_ = 0;
    }

    uint64_t update(const DevicePosition& position) {
        // A failed query, or a unit with no exact conversion: the last
        // position stands.
        if (!position.ok || position.unit == DevicePosition::Unit::Other) return total_;
        // Samples (frames) to bytes modulo 2^32 wrap just as a byte count does.
        const uint32_t bytes =
            position.unit == DevicePosition::Unit::Samples ? position.value * bytesPerFrame_ : position.value;
        // Modulo 2^32 a lap is a small step forward. Only a fall of more than
        // half the range is a lap; a smaller one is the driver's jitter, and
        // the last position stands.
        const uint32_t forward = bytes - last_;
        if (forward >= kHalfRange) return total_;
        last_ = bytes;
        total_ += forward;
        return total_;
    }

private:
    static constexpr uint32_t kHalfRange = 0x80000000u;
    uint32_t bytesPerFrame_;
    uint32_t last_ = 0;  // the last position taken, in bytes modulo 2^32
    uint64_t total_ = 0;
};

}  // namespace platform
