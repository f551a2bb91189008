#include "platform/played_bytes_counter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::DevicePosition;
using platform::PlayedBytesCounter;
using Unit = DevicePosition::Unit;

constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo

DevicePosition bytes(uint32_t value) { return {true, Unit::Bytes, value}; }
DevicePosition samples(uint32_t value) { return {true, Unit::Samples, value}; }
DevicePosition failed() { return {false, Unit::Bytes, 0}; }

struct Report {
    DevicePosition position;
    uint64_t played;  // what the counter hands on after it
};

// Each case is the device's answers, poll by poll, from the start.
struct Case {
    const char* name;
    std::vector<Report> reports;
};

TEST(PlayedBytesCounter, DeviceReportsToBytesPlayed) {
    const uint64_t lap = uint64_t(1) << 32;
    const Case cases[] = {
        {"normal advance", {{bytes(0), 0}, {bytes(3536), 3536}, {bytes(7072), 7072}}},
        // Read as 0, a failure would be a lap: 2^32 bytes ahead.
        {"a failed query keeps the last position",
         {{bytes(3536), 3536}, {failed(), 3536}, {bytes(7072), 7072}}},
        {"a unit with no exact conversion keeps the last position",
         {{bytes(3536), 3536}, {{true, Unit::Other, 12}, 3536}, {bytes(3540), 3540}}},
        // Polls come every few milliseconds: steps far below half the range.
        {"the device's count wraps at 2^32",
         {{bytes(0x40000000u), 0x40000000u},
          {bytes(0x80000000u), 0x80000000u},
          {bytes(0xC0000000u), 0xC0000000u},
          {bytes(0xFFFFF000u), 0xFFFFF000u},
          {bytes(0x800), lap + 0x800},
          {bytes(0x1000), lap + 0x1000}}},
        {"laps add up",
         {{bytes(0x60000000u), 0x60000000u},
          {bytes(0xC0000000u), 0xC0000000u},
          {bytes(0x20000000u), lap + 0x20000000u},
          {bytes(0x80000000u), lap + 0x80000000u},
          {bytes(0xE0000000u), lap + 0xE0000000u},
          {bytes(0x10), 2 * lap + 0x10}}},
        // A small step back is not a lap, and the count does not go back
        // either: the last position stands until the device passes it.
        {"small backward jitter is neither a lap nor a step back",
         {{bytes(10000), 10000}, {bytes(9996), 10000}, {bytes(10004), 10004}}},
        {"a fall of exactly half the range is not a lap",
         {{bytes(0x40000000u), 0x40000000u}, {bytes(0x80000010u), 0x80000010u}, {bytes(0x10), 0x80000010u}}},
        {"a driver counting samples: frames of 4 bytes",
         {{samples(0), 0}, {samples(884), 3536}, {samples(1768), 7072}, {failed(), 7072}}},
    };
    for (const Case& c : cases) {
        PlayedBytesCounter counter(kBytesPerFrame);
        for (size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_EQ(counter.update(c.reports[i].position), c.reports[i].played) << c.name << ", poll " << i;
        }
    }
}

// A device that has played for hours, polled at long intervals, reporting
// the low 32 bits of its count: in bytes they wrap every 2^30 frames, in
// samples every 2^32.
TEST(PlayedBytesCounter, LongRunsCountEveryLapInEitherUnit) {
    constexpr uint64_t kFramesPerPoll = 0x1FFFFFF1;  // just under half the byte range
    for (Unit unit : {Unit::Bytes, Unit::Samples}) {
        PlayedBytesCounter counter(kBytesPerFrame);
        uint64_t frames = 0;
        for (int poll = 0; poll < 40; ++poll) {  // past 2^34 frames
            frames += kFramesPerPoll;
            const uint64_t reported = unit == Unit::Bytes ? frames * kBytesPerFrame : frames;
            EXPECT_EQ(counter.update({true, unit, uint32_t(reported)}), frames * kBytesPerFrame)
                << (unit == Unit::Bytes ? "bytes" : "samples") << ", poll " << poll;
        }
    }
}

TEST(PlayedBytesCounter, RestartCountsFromZeroAgain) {
    PlayedBytesCounter counter(kBytesPerFrame);
    counter.update(bytes(0x40000000u));
    counter.update(bytes(0x80000000u));
    counter.restart();
    EXPECT_EQ(counter.update(bytes(3536)), 3536u);
}

}  // namespace
