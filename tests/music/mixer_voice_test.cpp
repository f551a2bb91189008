// The mixer: steps, sample ends and loops, gain ramps, partner voices, pan
// and the 16-bit conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "music/channel.h"
#include "music/mixer.h"
#include "player_fixture.h"

namespace {

using playertest::makeSample;
using playertest::mixLeft;
using playertest::ramp;
using playertest::unityVoice;

// Each test starts at a 44100 Hz mix rate with reset voices, so the step values and the 128-frame
// ramp that the tests below expect are worked out against 44100.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMixRate(44100);
        resetVoices();
    }
};

// The step is hz × 2^32 / 44100 in 32.32: 44100 Hz gives exactly 1.0, and 110250 Hz gives 2.5,
// that is integer 2 and fraction 0x80000000. Anything under 100 Hz, negative included, gets the
// 100 Hz step.
TEST_F(MixerTest, FrequencyBecomesA32Dot32Step) {
    struct Case {
        int32_t hz;
        uint32_t stepInteger, stepFraction;
    };
    const Case cases[] = {
        {8363, 0, 814485521},  // 0.18964 x 2^32
        {44100, 1, 0},
        {88200 + 22050, 2, 0x80000000u},
        {50, 0, uint32_t((uint64_t(100) << 32) / 44100)},  // raised to 100 Hz
        {-7, 0, uint32_t((uint64_t(100) << 32) / 44100)},
    };
    for (const Case& c : cases) {
        Voice v;
        setVoiceFrequency(v, c.hz);
        EXPECT_EQ(v.stepInteger, c.stepInteger) << c.hz << " Hz";
        EXPECT_EQ(v.stepFraction, c.stepFraction) << c.hz << " Hz";
    }
}

// rampFrames follows the rate: 128 at 44100, 139 at 48000 (128 × 48000 / 44100 = 139.3, truncated)
// and 64 at 22050. rampStep is its reciprocal, the gain fraction a ramp adds per frame.
TEST_F(MixerTest, RampLengthFollowsTheRate) {
    const std::pair<int32_t, int32_t> cases[] = {{44100, 128}, {48000, 139}, {22050, 64}};
    for (auto [rate, frames] : cases) {
        setMixRate(rate);
        EXPECT_EQ(mixer.rampFrames, frames) << rate;
        EXPECT_FLOAT_EQ(mixer.rampStep, 1.0f / float(frames)) << rate;
    }
}

// With a step of 1.0 and no loop, output frame n reads sample frame n. The first 407 output frames
// read frames 0 to 406 and the voice still plays. The 408th reads frame 407; after that the voice
// is cleared to a null sample and position 0.0, and it adds nothing more.
TEST_F(MixerTest, SampleWithoutLoopStopsAfterItsLastFrame) {
    std::vector<int16_t> frames(408, 1000);
    const Sample s = makeSample(frames);
    Voice& v = unityVoice(s, 0);
    std::vector<float> left = mixLeft(407);
    EXPECT_NE(v.sample, nullptr) << "still playing after 407 frames";
    EXPECT_FLOAT_EQ(left[406], 1000.0f);
    left = mixLeft(10);
    EXPECT_FLOAT_EQ(left[0], 1000.0f) << "frame 407 is the last one";
    EXPECT_FLOAT_EQ(left[1], 0.0f);
    EXPECT_EQ(v.sample, nullptr);
    EXPECT_EQ(v.position, 0u);
    EXPECT_EQ(v.positionFraction, 0u);
}

// The loop end is 14 + 112 = 126. From 120 the voice reads 120 to 125, and stepping onto 126 wraps
// it to 14. The sample's value equals its frame index here, so each output is the frame that was
// read.
TEST_F(MixerTest, ForwardLoopGoesFromItsEndBackToItsStart) {
    const Sample s = makeSample(ramp(140), kLoopForward, 14, 112);
    unityVoice(s, 120);
    const std::vector<float> left = mixLeft(120);
    const float expected[] = {120, 121, 122, 123, 124, 125, 14, 15, 16};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(left[i], expected[i]) << "frame " << i;
    // 112 frames later the loop has come round once more.
    EXPECT_FLOAT_EQ(left[6 + 112], 14.0f);
}

// Position 0, 0.25, 0.5, 0.75 gives 0, 250, 500 and 750. Position 1.25 gives 1000 + 0.25 × (3000 −
// 1000) = 1500, so each value comes from the frame below and the frame above it.
TEST_F(MixerTest, InterpolatesBetweenNeighbouringFrames) {
    const Sample s = makeSample({0, 1000, 3000, 3000}, kLoopForward, 0, 4);
    unityVoice(s, 0, 0, 0x40000000u);  // a quarter frame per output frame
    const std::vector<float> left = mixLeft(6);
    const float expected[] = {0, 250, 500, 750, 1000, 1500};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(left[i], expected[i]) << "frame " << i;
}

// 35.5 + 1.0 = 36.5 passes the loop end 8 + 28 = 36. It reflects to 2 × 36 − 36.5 − 2^-32, which
// gives position 35 and fraction 0x7FFFFFFF, and the direction turns backward.
TEST_F(MixerTest, PingPongReflectsAtTheLoopEnd) {
    const Sample s = makeSample(ramp(40, 10), kLoopPingPong, 8, 28);
    Voice& v = unityVoice(s, 35);
    v.positionFraction = 0x80000000u;  // 35.5, moving forward
    mixLeft(1);
    EXPECT_EQ(v.position, 35u);
    EXPECT_EQ(v.positionFraction, 0x7FFFFFFFu) << "35.5 - 2^-32";
    EXPECT_EQ(v.direction, kDirectionBackward);
}

TEST_F(MixerTest, PingPongBouncesBetweenBothEnds) {
    const Sample s = makeSample(ramp(12, 10), kLoopPingPong, 2, 6);  // frames 2..7
    Voice& v = unityVoice(s, 5);
    const std::vector<float> left = mixLeft(16);
    // Forward 5, 6, 7; reflected just below 8 it reads 7.99 (70 and the
    // guard 70), 6.99 (nearly 70) ... 2.99; reflected just above 2 it goes up.
    const float expected[] = {50, 60, 70, 70, 70, 60, 50, 40, 30, 20, 30, 40};
    // Reflected positions sit 2^-32 off whole frames, so values come out a hair away from the
    // multiples of ten; hence the tolerance.
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(left[i], expected[i], 0.5f) << "frame " << i;
    EXPECT_NE(v.sample, nullptr);
}

// A freshly reset voice has gain 0, so the new targets are reached by a ramp of rampFrames (128)
// frames. The ramp is split across two 100-frame spans, and frame 127 still sits one step short of
// the target. Gains are stored ×256, so the final gainLeft is 31 × 256.
TEST_F(MixerTest, VolumeStepRampsOverRampFramesFromTheOldGain) {
    const Sample s = makeSample(std::vector<int16_t>(1000, 1000), kLoopForward, 0, 1000);
    Voice& v = mixer.voices[0];
    v.sample = &s;
    setVoicePan(v, 128);
    setVoiceVolume(v, 64);
    ASSERT_EQ(v.targetLeft, 31);   // 64 x 127 / 255
    ASSERT_EQ(v.targetRight, 32);  // 64 x 128 / 255
    std::vector<float> out(2 * 200, 0.0f);
    mixVoices(out.data(), 100);  // the ramp crosses the end of a span
    mixVoices(out.data() + 200, 100);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "the first frame of the ramp uses the old gain";
    const float finalLeft = 1000.0f * 31 / 255;
    const float finalRight = 1000.0f * 32 / 255;
    EXPECT_LT(out[2 * 127], finalLeft * 0.999f) << "not there before mixer.rampFrames frames";
    EXPECT_NEAR(out[2 * 127], finalLeft * 127 / 128, 0.05f);
    EXPECT_NEAR(out[2 * 128], finalLeft, 1e-3f);
    EXPECT_NEAR(out[2 * 128 + 1], finalRight, 1e-3f);
    EXPECT_EQ(v.gainLeft, 31 * 256);
    EXPECT_EQ(v.gainRight, 32 * 256);
    EXPECT_EQ(v.rampRemaining, 0);
}

// Left is volume × (255 − pan) / 255 and right is volume × pan / 255, both truncated. For example,
// 127 at pan 128 gives 63.25 and 63.75, which both truncate to 63. Setting the two in either order
// must give the same targets.
TEST_F(MixerTest, PanZeroIsLeftAnd255IsRight) {
    struct Case {
        int32_t volume, pan, left, right;
    };
    const Case cases[] = {
        {127, 255, 0, 127},
        {127, 0, 127, 0},
        {127, 128, 63, 63},
        {64, 192, 15, 48},
        {255, 0, 255, 0},
    };
    for (const Case& c : cases) {
        Voice v;
        setVoiceVolume(v, c.volume);
        setVoicePan(v, c.pan);
        EXPECT_EQ(v.targetLeft, c.left) << "pan " << c.pan;
        EXPECT_EQ(v.targetRight, c.right) << "pan " << c.pan;
        Voice w;  // the same in the other order
        setVoicePan(w, c.pan);
        setVoiceVolume(w, c.volume);
        EXPECT_EQ(w.targetLeft, c.left) << "pan " << c.pan;
        EXPECT_EQ(w.targetRight, c.right) << "pan " << c.pan;
    }
}

// When the current voice is sounding, triggerVoice moves the channel to the partner slot, 32 away,
// in either direction. The new sound starts at the old start offset with zero gain. The old voice
// keeps its sample but gets volume 0, so it fades out as the new one fades in. Frame 64 is halfway
// through the 128-frame crossfade.
TEST_F(MixerTest, NoteStartFadesTheOldSoundOutOnThePartnerVoice) {
    const Sample oldSound = makeSample(std::vector<int16_t>(4000, 1000), kLoopForward, 0, 4000);
    const Sample newSound = makeSample(std::vector<int16_t>(4000, -500), kLoopForward, 0, 4000);
    Channel channel{};
    for (int slot : {5, 37}) {
        unityVoice(oldSound, 0, 1, 0, slot).startOffset = 300;
        channel.voice = &mixer.voices[slot];

        triggerVoice(channel, &newSound);
        const int partner = slot < 32 ? slot + 32 : slot - 32;
        ASSERT_EQ(channel.voice, &mixer.voices[partner]);
        EXPECT_EQ(channel.voice->index, partner);
        EXPECT_EQ(channel.voice->sample, &newSound);
        EXPECT_EQ(channel.voice->position, 300u) << "the start offset went along";
        EXPECT_EQ(channel.voice->startOffset, 0u);
        EXPECT_EQ(channel.voice->gainLeft, 0);
        EXPECT_EQ(mixer.voices[slot].sample, &oldSound) << "the old sound plays on";
        EXPECT_EQ(mixer.voices[slot].targetLeft, 0);
        EXPECT_EQ(mixer.voices[slot].volume, 0);

        std::vector<float> out(2 * 200, 0.0f);
        mixVoices(out.data(), 200);
        // Frame 0: old at full gain, new at zero. After the ramp: new only.
        EXPECT_FLOAT_EQ(out[0], 1000.0f);
        EXPECT_NEAR(out[2 * 64], 1000.0f * 0.5f - 500.0f * 0.5f, 1.0f);
        EXPECT_NEAR(out[2 * 150], -500.0f, 1e-3f);
    }
}

// Offsets inside the 408-frame sample are kept, so 407 stays 407. An offset of 408 or more starts
// at 0.
TEST_F(MixerTest, StartOffsetAtOrPastTheEndStartsAtZero) {
    const Sample s = makeSample(std::vector<int16_t>(408, 1));
    const std::pair<uint32_t, uint32_t> cases[] = {{407, 407}, {408, 0}, {4096, 0}};
    for (auto [offset, position] : cases) {
        resetVoices();
        Channel channel{};
        channel.voice = &mixer.voices[0];
        mixer.voices[0].startOffset = offset;
        triggerVoice(channel, &s);
        EXPECT_EQ(channel.voice, &mixer.voices[0]) << "a silent voice is used in place";
        EXPECT_EQ(mixer.voices[0].position, position) << "offset " << offset;
    }
}

// There are 17 cases, taken three times, plus one padding zero, which makes 52 values or 26 stereo
// frames. The padding zero is not checked. Ties round to even, and anything outside the int16
// range clamps to its limits.
TEST_F(MixerTest, ConvertRoundsHalfToEvenAndClips) {
    struct Case {
        float in;
        int16_t out;
    };
    const Case cases[] = {
        {40000.2f, 32767}, {-40000.0f, -32768}, {2.5f, 2},     {3.5f, 4},           {-2.5f, -2},
        {0.49f, 0},        {-0.51f, -1},        {32767.4f, 32767}, {-32768.6f, -32768}, {1.5f, 2},
        {32767.5f, 32767}, {-32768.5f, -32768}, {0.5f, 0},     {-1.5f, -2},         {1e10f, 32767},
        {-1e10f, -32768},  {65535.0f, 32767},
    };
    // The table three times over, an odd number of values each time: every
    // case meets every lane of a vector conversion and the one-by-one tail.
    std::vector<float> in;
    for (int pass = 0; pass < 3; ++pass)
        for (const Case& c : cases) in.push_back(c.in);
    in.push_back(0.0f);  // whole frames
    std::vector<int16_t> out(in.size(), 7);
    convertToPcm16(out.data(), in.data(), int32_t(in.size() / 2));
    for (size_t i = 0; i + 1 < in.size(); ++i) {
        EXPECT_EQ(out[i], cases[i % std::size(cases)].out) << in[i] << " at " << i;
    }
}

// Zero frames or a null buffer on either side must write nothing. A frame count of zero or below
// must neither mix into the buffer nor move the voice from position 3.
TEST_F(MixerTest, NothingHappensForEmptySpans) {
    int16_t out[2] = {7, 7};
    const float in[2] = {1, 1};
    convertToPcm16(out, in, 0);
    convertToPcm16(nullptr, in, 1);
    convertToPcm16(out, nullptr, 1);
    EXPECT_EQ(out[0], 7);
    const Sample s = makeSample(std::vector<int16_t>(10, 1));
    Voice& v = unityVoice(s, 3);
    float buffer[2] = {0, 0};
    mixVoices(buffer, 0);
    mixVoices(buffer, -5);
    EXPECT_EQ(v.position, 3u);
    EXPECT_EQ(buffer[0], 0.0f);
}

}  // namespace
