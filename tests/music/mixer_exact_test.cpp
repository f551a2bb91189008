// The mixer's frames, bit for bit, against a plain model of one frame at a
// time: interpolation with 31 fraction bits, the lowest position bit cleared
// before each step, the left and right factors, the running sum of a gain
// ramp. The mixer works on several frames at once; these cases catch a frame
// that takes another frame's position, fraction, sample values or factor,
// and a result that depends on how a span is cut.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "music/mixer.h"
#include "player_fixture.h"

namespace {

using playertest::makeSample;

class MixerExactTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMixRate(44100);
        resetVoices();
    }
};

// Frames that differ from their neighbours in irregular ways, full range.
std::vector<int16_t> noise(int count) {
    std::vector<int16_t> v(size_t(count), 0);
    uint32_t state = 12345;
    for (int16_t& x : v) {
        state = state * 1103515245u + 12345u;
        x = int16_t(state >> 16);
    }
    return v;
}

// One frame of the model: the sample value at a 32.32 position.
float modelValue(const Sample& s, uint64_t position) {
    const uint32_t whole = uint32_t(position >> 32);
    const float fraction = float(uint32_t(position) >> 1) * 0x1p-31f;
    const float s0 = s.data[whole];
    return s0 + fraction * (float(s.data[whole + 1]) - s0);
}

// The model's next position, one output frame later: the lowest position
// bit cleared, then the whole 32.32 step added, or subtracted moving
// backward.
uint64_t modelStep(uint64_t position, uint64_t step, bool backward) {
    position &= ~1ull;
    return backward ? position - step : position + step;
}

struct SteadyCase {
    const char* name;
    uint32_t position, fraction, stepInteger, stepFraction;
    bool backward;
    int32_t volume, pan;
};

// Every case stays inside the loop for the whole span: no boundary, no ramp.
const SteadyCase kSteadyCases[] = {
    {"a quarter frame per frame", 100, 0, 0, 0x40000000u, false, 255, 0},
    {"odd step fraction, odd start", 100, 0x12345677u, 0, 0x2F0F1E2Du, false, 200, 77},
    {"fraction carries every few frames", 100, 0xFFFFFFF0u, 0, 0xC0000001u, false, 127, 128},
    {"more than one frame per frame", 100, 0x80000001u, 2, 0x9ABCDEF1u, false, 64, 255},
    {"backward, odd step fraction", 3900, 0x76543211u, 0, 0x3A3A3A3Bu, true, 200, 30},
    {"backward, more than one frame", 3900, 0x00000003u, 1, 0xF0000001u, true, 255, 200},
};

TEST_F(MixerExactTest, SteadyFramesFollowTheModel) {
    const Sample s = makeSample(noise(4000), kLoopPingPong, 10, 3980);
    for (const SteadyCase& c : kSteadyCases) {
        // Every span length up to two vector widths and a few long ones.
        for (int32_t frames : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 200, 1001}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(frames) + " frames");
            resetVoices();
            Voice& v = mixer.voices[0];
            v.sample = &s;
            v.position = c.position;
            v.positionFraction = c.fraction;
            v.stepInteger = c.stepInteger;
            v.stepFraction = c.stepFraction;
            v.direction = c.backward ? kDirectionBackward : kDirectionForward;
            setVoicePan(v, c.pan);
            setVoiceVolume(v, c.volume);
            v.gainLeft = v.targetLeft * 256;
            v.gainRight = v.targetRight * 256;
            v.rampTargetLeft = v.targetLeft;
            v.rampTargetRight = v.targetRight;
            const float left = float(v.targetLeft) / 255.0f;
            const float right = float(v.targetRight) / 255.0f;
            // The output already holds something: the voice adds to it.
            std::vector<float> out(size_t(frames) * 2 + 2);
            for (size_t i = 0; i < out.size(); ++i) out[i] = float(i % 7) - 3.0f;
            const std::vector<float> before = out;
            mixVoices(out.data(), frames);

            uint64_t position = ((uint64_t(c.position) << 32) | c.fraction) & ~1ull;
            const uint64_t step = (uint64_t(c.stepInteger) << 32) | c.stepFraction;
            for (int32_t i = 0; i < frames; ++i) {
                const float value = modelValue(s, position);
                ASSERT_EQ(out[2 * size_t(i)], before[2 * size_t(i)] + value * left) << "left of frame " << i;
                ASSERT_EQ(out[2 * size_t(i) + 1], before[2 * size_t(i) + 1] + value * right)
                    << "right of frame " << i;
                position = modelStep(position, step, c.backward);
            }
            EXPECT_EQ(out[2 * size_t(frames)], before[2 * size_t(frames)]) << "written past the span";
            EXPECT_EQ(out[2 * size_t(frames) + 1], before[2 * size_t(frames) + 1]) << "written past the span";
            EXPECT_EQ(v.position, uint32_t(position >> 32));
            EXPECT_EQ(v.positionFraction >> 1, uint32_t(position) >> 1);
        }
    }
}

TEST_F(MixerExactTest, RampFramesFollowTheRunningSum) {
    const Sample s = makeSample(noise(2000), kLoopForward, 0, 2000);
    Voice& v = mixer.voices[0];
    v.sample = &s;
    v.position = 10;
    v.stepInteger = 0;
    v.stepFraction = 0x5A5A5A5Bu;
    setVoicePan(v, 90);
    setVoiceVolume(v, 40);
    v.gainLeft = v.targetLeft * 256;
    v.gainRight = v.targetRight * 256;
    v.rampTargetLeft = v.targetLeft;
    v.rampTargetRight = v.targetRight;
    setVoiceVolume(v, 120);  // a ramp up on both sides
    const int32_t oldLeft = v.gainLeft, oldRight = v.gainRight;
    const float slopeLeft = float(v.targetLeft - oldLeft / 256) / 255.0f * mixer.rampStep;
    const float slopeRight = float(v.targetRight - oldRight / 256) / 255.0f * mixer.rampStep;

    const int32_t frames = mixer.rampFrames + 37;
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixVoices(out.data(), frames);

    uint64_t position = uint64_t(10) << 32;
    const uint64_t step = 0x5A5A5A5Bu;
    float left = float(oldLeft) / (256.0f * 255.0f);
    float right = float(oldRight) / (256.0f * 255.0f);
    for (int32_t i = 0; i < frames; ++i) {
        if (i == mixer.rampFrames) {
            // The ramp ends exactly on the targets.
            left = float(v.targetLeft) / 255.0f;
            right = float(v.targetRight) / 255.0f;
        }
        const float value = modelValue(s, position);
        ASSERT_EQ(out[2 * size_t(i)], value * left) << "left of frame " << i;
        ASSERT_EQ(out[2 * size_t(i) + 1], value * right) << "right of frame " << i;
        if (i < mixer.rampFrames) {
            left += slopeLeft;
            right += slopeRight;
        }
        position = modelStep(position, step, false);
    }
    EXPECT_EQ(v.rampRemaining, 0);
}

struct CutCase {
    const char* name;
    uint8_t loopType;
    uint32_t loopStart, loopLength;
    uint32_t stepInteger, stepFraction;
};

// Steady voices through sample ends, loop ends and reflections.
const CutCase kCutCases[] = {
    {"no loop, runs out", kLoopNone, 0, 0, 1, 0x11111111u},
    {"forward loop", kLoopForward, 50, 90, 0, 0xE1234567u},
    {"short forward loop, large step", kLoopForward, 20, 7, 3, 0x31415927u},
    {"ping-pong loop", kLoopPingPong, 30, 61, 0, 0xB7777777u},
    {"short ping-pong loop, large step", kLoopPingPong, 5, 4, 2, 0x27182819u},
};

TEST_F(MixerExactTest, SteadySpanMixesTheSameWhateverItIsCutInto) {
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        const Sample s = makeSample(noise(200), c.loopType, c.loopStart, c.loopLength);
        const auto start = [&] {
            resetVoices();
            Voice& v = mixer.voices[3];
            v.sample = &s;
            v.position = 1;
            v.stepInteger = c.stepInteger;
            v.stepFraction = c.stepFraction;
            setVoicePan(v, 100);
            setVoiceVolume(v, 90);
            v.gainLeft = v.targetLeft * 256;
            v.gainRight = v.targetRight * 256;
            v.rampTargetLeft = v.targetLeft;
            v.rampTargetRight = v.targetRight;
            return &v;
        };
        constexpr int32_t kFrames = 700;
        std::vector<float> whole(kFrames * 2, 0.0f);
        const Voice* v = start();
        mixVoices(whole.data(), kFrames);
        const Voice afterWhole = *v;

        std::vector<float> cut(kFrames * 2, 0.0f);
        v = start();
        int32_t done = 0;
        for (int32_t piece = 1; done < kFrames; piece = piece % 11 + 1) {
            const int32_t n = std::min(piece, kFrames - done);
            mixVoices(cut.data() + 2 * done, n);
            done += n;
        }
        for (int32_t i = 0; i < kFrames * 2; ++i) ASSERT_EQ(cut[size_t(i)], whole[size_t(i)]) << "float " << i;
        EXPECT_EQ(v->sample, afterWhole.sample);
        EXPECT_EQ(v->position, afterWhole.position);
        EXPECT_EQ(v->positionFraction >> 1, afterWhole.positionFraction >> 1);
        EXPECT_EQ(v->direction, afterWhole.direction);
    }
}

struct SilentCase {
    const char* name;
    uint8_t loopType;
    uint32_t loopStart, loopLength;
    uint32_t position, stepInteger, stepFraction;
    int32_t frames;
};

const SilentCase kSilentCases[] = {
    {"many turns of a short forward loop", kLoopForward, 40, 9, 41, 0, 0xD0000001u, 882},
    {"from before the loop into it", kLoopForward, 100, 50, 3, 1, 0x10000000u, 500},
    {"ending exactly on the loop end", kLoopForward, 0, 64, 0, 1, 0, 64},
    {"one frame short of the loop end", kLoopForward, 0, 64, 0, 1, 0, 63},
    {"a step longer than the loop", kLoopForward, 10, 3, 11, 7, 0x01234567u, 300},
    {"ping-pong loop", kLoopPingPong, 30, 17, 35, 1, 0x33333333u, 882},
    {"no loop: runs out", kLoopNone, 0, 0, 5, 0, 0xFFFFFFFFu, 400},
    {"no loop: still playing", kLoopNone, 0, 0, 5, 0, 0x10000001u, 400},
};

// A voice faded out by its partner runs on silently until its partner
// takes over again; it has to be where an audible voice would be.
TEST_F(MixerExactTest, SilentVoiceMovesLikeAnAudibleOne) {
    for (const SilentCase& c : kSilentCases) {
        SCOPED_TRACE(c.name);
        const Sample s = makeSample(noise(200), c.loopType, c.loopStart, c.loopLength);
        resetVoices();
        for (int k : {0, 1}) {
            Voice& v = mixer.voices[k];
            v.sample = &s;
            v.position = c.position;
            v.stepInteger = c.stepInteger;
            v.stepFraction = c.stepFraction;
            setVoicePan(v, 128);
            setVoiceVolume(v, k == 0 ? 0 : 100);
            v.gainLeft = v.targetLeft * 256;
            v.gainRight = v.targetRight * 256;
            v.rampTargetLeft = v.targetLeft;
            v.rampTargetRight = v.targetRight;
        }
        std::vector<float> out(size_t(c.frames) * 2, 0.0f);
        mixVoices(out.data(), c.frames);
        EXPECT_EQ(mixer.voices[0].sample, mixer.voices[1].sample);
        EXPECT_EQ(mixer.voices[0].position, mixer.voices[1].position);
        EXPECT_EQ(mixer.voices[0].positionFraction >> 1, mixer.voices[1].positionFraction >> 1);
        EXPECT_EQ(mixer.voices[0].direction, mixer.voices[1].direction);
    }
}

}  // namespace

// A ping-pong loop crossed many times in both directions, against the model
// frame by frame: the position keeps every bit of the 32.32 step backward as
// forward. An odd step taken backward from a position whose lowest bit is
// clear leaves the bit set; clearing it before the next step moves the
// position one unit further. Dropping the step's lowest bit instead drifts
// 2^-31 of a frame per frame and, after enough frames, reads a neighbouring
// frame.
TEST_F(MixerExactTest, PingPongLoopsKeepTheExactPositionBothWays) {
    struct Case {
        const char* name;
        uint32_t stepInteger, stepFraction;
    };
    const Case cases[] = {
        {"odd step below one frame", 0, 0x3A3A3A3Bu},
        {"odd step above one frame", 1, 0x00000001u},
        {"odd step of nearly three frames", 2, 0xFFFFFFFFu},
        {"even step", 0, 0x5A5A5A5Au},
    };
    const Sample s = makeSample(noise(64), kLoopPingPong, 10, 40);
    const uint64_t loopStart = uint64_t(10) << 32;
    const uint64_t loopEnd = uint64_t(50) << 32;
    constexpr int32_t kFrames = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voice& v = playertest::unityVoice(s, 20, c.stepInteger, c.stepFraction);
        const std::vector<float> left = playertest::mixLeft(kFrames);
        const uint64_t step = (uint64_t(c.stepInteger) << 32) | c.stepFraction;
        uint64_t position = uint64_t(20) << 32;
        bool backward = false;
        int32_t turns = 0;
        for (int32_t i = 0; i < kFrames; ++i) {
            ASSERT_EQ(left[size_t(i)], modelValue(s, position)) << "frame " << i << " after " << turns << " turns";
            position = modelStep(position, step, backward);
            // Reflected at either end: 2E - p - 2^-32 and 2S - p - 2^-32;
            // landing on the start exactly turns there.
            if (!backward && position >= loopEnd) {
                position = 2 * loopEnd - position - 1;
                backward = true;
                ++turns;
            } else if (backward && position <= loopStart) {
                position = position == loopStart ? loopStart : 2 * loopStart - position - 1;
                backward = false;
                ++turns;
            }
        }
        EXPECT_GT(turns, 100);
        EXPECT_EQ(v.direction, backward ? kDirectionBackward : kDirectionForward);
        EXPECT_EQ(v.position, uint32_t(position >> 32));
    }
}
