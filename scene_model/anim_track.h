#pragma once

#include <cstdint>
#include <memory>

// A closed-form function of time that drives one transform field of a
// SceneObject: type 1 is linear, type 2 a sine. Other types have no formula
// and evaluate to 0.
class AnimTrack {
public:
    static constexpr uint8_t kLinear = 1;
    static constexpr uint8_t kSine = 2;

    // Reads the body of an animation record of `size` bytes and prints the
    // loader's lines for it. None when the body ends before its fields do.
    static std::unique_ptr<AnimTrack> parse(const uint8_t* body, int32_t size);

    float evaluate(float t) const;

    uint8_t type = 0;
    float rate = 0.0f;
    float offset = 0.0f;
    float amplitude = 0.0f;
    float frequency = 0.0f;
    float phase = 0.0f;
};
