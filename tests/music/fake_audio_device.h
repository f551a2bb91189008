/*
 * Stands in for the audio output. Each override only records its call and arguments in public
 * fields, and playedBytes reports whatever position the test has stored while counting the poll.
 * open returns acceptsOpen, so a test can make opening fail. position, polls and priorityRaised
 * are atomics, so a test can move the play position or read the poll count while another thread
 * drives the device.
 */
#pragma once

#include <atomic>
#include <cstdint>

#include "music/audio_device.h"

namespace playertest {

// A device whose play position the test sets; it records what the player
// asked of it.
class FakeAudioDevice final : public AudioDevice {
public:
    bool open(int32_t rate) override {
        openedRate = rate;
        ++opens;
        return acceptsOpen;
    }
    void start(const int16_t* ring, uint32_t bytes) override {
        startedRing = ring;
        startedBytes = bytes;
        ++starts;
    }
    uint64_t playedBytes() override {
        ++polls;
        return position.load();
    }
    void reset() override { ++resets; }
    void close() override { ++closes; }
    void raiseCurrentThreadPriority() override { priorityRaised = true; }

    bool acceptsOpen = true;
    int32_t openedRate = 0;
    int opens = 0, starts = 0, resets = 0, closes = 0;
    const int16_t* startedRing = nullptr;
    uint32_t startedBytes = 0;
    std::atomic<uint64_t> position{0};
    std::atomic<int> polls{0};
    std::atomic<bool> priorityRaised{false};
};

}  // namespace playertest
