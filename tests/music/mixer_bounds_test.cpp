// The mixer never reads outside a sample's data, in the three places where
// following the original arithmetic would: the frames-to-boundary division,
// a ping-pong reflection landing on the loop start, and a position reset
// while moving backward. Run these under AddressSanitizer as well.

#include <gtest/gtest.h>

#include "music/mixer.h"
#include "player_fixture.h"

namespace {

using playertest::makeSample;
using playertest::mixLeft;
using playertest::ramp;
using playertest::unityVoice;

constexpr int16_t kPastTheEnd = 30000;  // what the entries after the sample hold here

class MixerBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMixRate(44100);
        resetVoices();
    }
};

TEST_F(MixerBoundsTest, FramesToTheEndAreCountedExactly) {
    // 18 frames and 256 units (2^-32) before the end, stepping 9 frames and
    // 255 units: two frames reach the end. At 24 fraction bits the step loses
    // its 255 units and the count comes out as three, the third frame read
    // at the end itself.
    const Sample s = makeSample(std::vector<int16_t>(64, 0), kLoopNone, 0, 0, kPastTheEnd);
    Voice& v = unityVoice(s, 64 - 19, 9, 255);
    v.positionFraction = 0xFFFFFFFFu - 255;
    const std::vector<float> left = mixLeft(8);
    for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i], 0.0f) << "frame " << i << " read past the end";
    EXPECT_EQ(v.sample, nullptr);
}

TEST_F(MixerBoundsTest, BackwardReflectionLandingOnTheLoopStartStaysOnIt) {
    // Moving backward from 3.0 at step 1.0 lands exactly on a loop start of
    // 0; reflecting there to 0 - 2^-32 would read frame -1.
    const Sample s = makeSample(ramp(28, 10), kLoopPingPong, 0, 28);
    Voice& v = unityVoice(s, 3);
    v.direction = kDirectionBackward;
    const std::vector<float> left = mixLeft(7);
    const float expected[] = {30, 20, 10, 0, 10, 20, 30};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(left[i], expected[i]) << "frame " << i;
    EXPECT_EQ(v.direction, kDirectionForward);
}

TEST_F(MixerBoundsTest, PositionResetTurnsTheVoiceForward) {
    const Sample s = makeSample(ramp(48, 10), kLoopPingPong, 16, 32);
    Voice& v = unityVoice(s, 30);
    v.direction = kDirectionBackward;
    resetVoicePosition(v);
    EXPECT_EQ(v.direction, kDirectionForward);
    const std::vector<float> left = mixLeft(4);
    const float expected[] = {0, 10, 20, 30};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(left[i], expected[i]) << "frame " << i;
}

TEST_F(MixerBoundsTest, LargeStepsStayInsideTheLoop) {
    struct Case {
        uint8_t loopType;
        uint32_t loopStart, loopLength, stepInteger, stepFraction;
    };
    const Case cases[] = {
        {kLoopForward, 10, 3, 7, 0x12345678},     // several loop lengths per frame
        {kLoopForward, 0, 1, 300, 0},             // a one-frame loop
        {kLoopPingPong, 10, 3, 7, 0x9ABCDEF0},    // several reflections per frame
        {kLoopPingPong, 0, 1, 2, 1},
        {kLoopPingPong, 0, 5, 10, 0},             // exactly one round trip per frame
        {kLoopPingPong, 4, 20, 0, 0x00000100},    // a crawl
        {kLoopNone, 0, 0, 5000, 0},
    };
    for (const Case& c : cases) {
        const Sample s = makeSample(ramp(24), c.loopType, c.loopStart, c.loopLength, kPastTheEnd);
        Voice& v = unityVoice(s, c.loopStart, c.stepInteger, c.stepFraction);
        const uint32_t end = s.loopStart + s.loopLength;
        for (int span = 0; span < 50 && v.sample != nullptr; ++span) {
            const std::vector<float> left = mixLeft(7);
            for (float value : left) ASSERT_LT(value, float(kPastTheEnd) / 2) << "read past the sample";
            if (v.sample == nullptr) break;
            ASSERT_GE(v.position, s.loopStart) << "step " << c.stepInteger;
            ASSERT_LT(v.position, end) << "step " << c.stepInteger;
        }
    }
}

// The same faults reached from a module: a ping-pong note that is moving
// backward when a sample offset past the end resets its position.
TEST_F(MixerBoundsTest, SampleOffsetResetOfABackwardPingPongVoiceFromAModule) {
    struct Case {
        uint32_t loopStart, loopLength;
        uint8_t note;  // chosen so the voice moves backward after one tick
    };
    const Case cases[] = {{0, 64, 61}, {16, 48, 49}};
    for (const Case& c : cases) {
        playertest::Cells cells = {
            {0, 0, {c.note, 1, 0, 0, 0}},
            {1, 0, {0, 0, 0, 0x9, 0xFF}},  // 65,280 frames: past the end
        };
        xmtest::XmModule module = playertest::toneModule(cells, 1, 1);
        module.instruments[0] = playertest::toneInstrument(64, 2, c.loopStart, c.loopLength);
        playertest::TickPlayer player(module);
        ASSERT_TRUE(player.loaded());
        player.tickAndMix();
        ASSERT_EQ(player.channel(0).voice->direction, kDirectionBackward) << "loop start " << c.loopStart;
        for (int t = 0; t < 20; ++t) {
            const std::vector<float> out = player.tickAndMix();
            const Voice& v = *player.channel(0).voice;
            ASSERT_NE(v.sample, nullptr);
            ASSERT_LT(v.position, c.loopStart + c.loopLength);
            for (float value : out) ASSERT_LT(std::abs(value), 32768.0f);
        }
    }
}

}  // namespace
