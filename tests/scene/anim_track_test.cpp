/*
 * Tests AnimTrack: evaluation of the linear and sine formulas, the precision in which the sine
 * argument is formed, parsing a track body from little-endian bytes and the console lines this
 * prints, rejection of bodies too short for their fields, and SceneObject::animate writing track
 * values into position, rotation and scale. The linear and sine helpers build tracks directly, so
 * evaluation tests do not depend on parse.
 */
#include "scene_model/anim_track.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/console.h"
#include "scene_model/scene_object.h"
#include "scene_bytes.h"

namespace {

// The track's value is rate * t + offset: rate 4 at t = 0.5 gives 2.
std::unique_ptr<AnimTrack> linear(float rate, float offset) {
    auto track = std::make_unique<AnimTrack>();
    track->type = AnimTrack::kLinear;
    track->rate = rate;
    track->offset = offset;
    return track;
}

// The track's value is amplitude * sin(frequency * t + phase) + offset: amplitude 10, frequency 40
// and offset -5 at t = 0.025 give 10 sin(1) - 5.
std::unique_ptr<AnimTrack> sine(float amplitude, float frequency, float phase, float offset) {
    auto track = std::make_unique<AnimTrack>();
    track->type = AnimTrack::kSine;
    track->amplitude = amplitude;
    track->frequency = frequency;
    track->phase = phase;
    track->offset = offset;
    return track;
}

}  // namespace

TEST(AnimTrack, EvaluateTable) {
    struct Case {
        std::unique_ptr<AnimTrack> track;
        float t;
        float expected;
    };
    Case cases[] = {
        {linear(4, 0), 0.5f, 2.0f},
        {linear(10, -1), 0.0f, -1.0f},
        {sine(10, 40, 0, -5), 0.0f, -5.0f},
        {sine(10, 40, 0, -5), 0.025f, float(10 * std::sin(1.0) - 5)},  // about 3.415
        {sine(1, 6.28f, 0, 0), 0.25f, float(std::sin(double(6.28f) * 0.25))},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.track->evaluate(c.t), c.expected) << "type " << int(c.track->type) << " at " << c.t;
    }
}

TEST(AnimTrack, TheSineArgumentIsFormedInDouble) {
    // At t = 1000 the argument is about 6280, where a float step is 0.0005:
    // forming it in float would move the result by far more than a rounding.
    auto track = sine(20, 6.28f, 0.1f, 0);
    const float t = 1000.0f;
    const float inDouble = float(20 * std::sin(double(6.28f) * double(t) + double(0.1f)));
    const float inFloat = float(20 * std::sin(float(6.28f * t + 0.1f)));
    ASSERT_GT(std::fabs(inDouble - inFloat), 1e-3f) << "the case must tell the two apart";
    // Exact equality: evaluate must reproduce the double-formed value, not merely come close to
    // it.
    EXPECT_EQ(track->evaluate(t), inDouble);
}

TEST(AnimTrack, ParsePrintsTheTypeAndTheFirstTwoValues) {
    struct Case {
        Bytes body;
        const char* log;
        uint8_t type;
    };
    // A body is one type byte followed by little-endian floats; the log prints the type, then for
    // linear and sine the first two values with six decimals.
    const Case cases[] = {
        {join({{0x02}, f32le(20), f32le(2), f32le(0), f32le(0)}), "ani type: 2\nsine, 20.000000, 2.000000\n", 2},
        {join({{0x01}, f32le(4), f32le(0)}), "ani type: 1\nlinear, 4.000000, 0.000000\n", 1},
        // No formula for other types: only the type byte is read.
        {{0x07, 0xFF, 0xFF}, "ani type: 7\n", 7},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AnimTrack> track;
        EXPECT_EQ(stdoutOf([&] { track = AnimTrack::parse(c.body.data(), int32_t(c.body.size())); }), c.log);
        // An unknown type still yields a track, unlike the truncated bodies in the next test.
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->type, c.type);
    }

    // Sine fields are stored in the order amplitude, frequency, phase, offset.
    const Bytes body = join({{0x02}, f32le(10), f32le(40), f32le(0.5f), f32le(-5)});
    std::unique_ptr<AnimTrack> track;
    stdoutOf([&] { track = AnimTrack::parse(body.data(), int32_t(body.size())); });
    EXPECT_EQ(track->amplitude, 10.0f);
    EXPECT_EQ(track->frequency, 40.0f);
    EXPECT_EQ(track->phase, 0.5f);
    EXPECT_EQ(track->offset, -5.0f);
    EXPECT_EQ(AnimTrack().evaluate(3.0f), 0.0f) << "a track without a formula evaluates to 0";
}

TEST(AnimTrack, ABodyShorterThanItsFieldsGivesNoTrack) {
    // The sine body lacks its offset and the linear one its floats, so both are too short; the
    // type line is still printed before the rejection, while the zero-length call prints nothing.
    const Bytes sineCut = join({{0x02}, f32le(20), f32le(2), f32le(0)});
    const Bytes linearCut = {0x01, 0x00, 0x00};
    std::string out = stdoutOf([&] {
        EXPECT_EQ(AnimTrack::parse(sineCut.data(), int32_t(sineCut.size())), nullptr);
        EXPECT_EQ(AnimTrack::parse(linearCut.data(), int32_t(linearCut.size())), nullptr);
        EXPECT_EQ(AnimTrack::parse(linearCut.data(), 0), nullptr);
    });
    EXPECT_EQ(out, "ani type: 2\nani type: 1\n") << "no values line for values that were not there";
}

TEST(AnimTrack, AnimateWritesTheFieldOfEachFilledSlot) {
    SceneObject object;
    object.position = {1, 2, 3};
    object.rotation = {4, 5, 6};
    object.scale = {7, 8, 9};

    // Status 0x38: slots 3, 4 and 5, the three rotation angles.
    object.tracks[3] = linear(4, 0);
    object.tracks[4] = linear(6, 0);
    object.tracks[5] = sine(1, 6.28f, 0, 0);
    // At t = 0.5: 4 * 0.5 = 2, 6 * 0.5 = 3 and sin(6.28 * 0.5) for the three rotation angles.
    object.animate(0.5f);
    EXPECT_EQ(object.rotation, Vec3(2, 3, float(std::sin(double(6.28f) * 0.5))));
    EXPECT_EQ(object.position, Vec3(1, 2, 3)) << "unanimated fields keep their loaded values";
    EXPECT_EQ(object.scale, Vec3(7, 8, 9));

    object.tracks[0] = linear(1, 10);
    object.tracks[1] = linear(1, 20);
    object.tracks[2] = linear(1, 30);
    // Rate 0 with offset 0.5 gives 0.5 at any t.
    object.tracks[SceneObject::kScaleSlot] = linear(0, 0.5f);
    // At t = 1 each position slot gives 1 plus its offset: 11, 21 and 31.
    object.animate(1.0f);
    EXPECT_EQ(object.position, Vec3(11, 21, 31));
    EXPECT_EQ(object.scale, Vec3(0.5f, 0.5f, 0.5f)) << "slot 6 sets all three scale components";
}
