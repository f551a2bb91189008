#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

struct Work {
    std::atomic<int> runs{0};
    int32_t value = 0;  // written by the thread, read after join
    uintptr_t misalignment = 1;  // of a 16-byte-aligned local, in bytes
};

// Not inlined: the 16-byte-aligned local lives in a frame of its own, laid
// out on the alignment the thread's entry left.
[[gnu::noinline]] uintptr_t misalignmentOfAlignedLocal() {
    alignas(16) volatile float vector[4] = {1, 2, 3, 4};
    // Read back through a volatile: the compiler would take the alignment it
    // meant to give for granted and fold the remainder to 0.
    const volatile uintptr_t address = reinterpret_cast<uintptr_t>(&vector[0]);
    return address % 16;
}

void run(void* context) {
    auto& work = *static_cast<Work*>(context);
    work.value = 42;
    work.misalignment = misalignmentOfAlignedLocal();
    work.runs.fetch_add(1);
}

TEST(PlatformThread, RunsItsFunctionOnceAndJoinWaitsForIt) {
    Work work;
    platform::Thread thread;
    EXPECT_FALSE(thread.joinable());
    thread.join();  // nothing to wait for
    ASSERT_TRUE(thread.start(run, &work));
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_EQ(work.value, 42);
}

// The mixer's SSE code keeps 16-byte-aligned locals; Windows starts a thread
// with the stack aligned to 4 bytes only.
TEST(PlatformThread, ItsStackKeeps16ByteAlignedLocalsAligned) {
    Work work;
    platform::Thread thread;
    ASSERT_TRUE(thread.start(run, &work));
    thread.join();
    EXPECT_EQ(work.misalignment, 0u);
}

TEST(PlatformThread, StartingAgainWaitsForTheFirstRun) {
    Work work;
    platform::Thread thread;
    ASSERT_TRUE(thread.start(run, &work));
    ASSERT_TRUE(thread.start(run, &work));
    thread.join();
    EXPECT_EQ(work.runs.load(), 2);
}

TEST(PlatformThread, ProcessorsAreCountedAndSleepLastsAtLeastItsTime) {
    EXPECT_GE(platform::processorCount(), 1);
    const auto before = std::chrono::steady_clock::now();
    platform::sleepMilliseconds(20);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
}

}  // namespace
