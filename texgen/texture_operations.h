#pragma once

#include <cstdint>
#include <memory>

#include "math/vec3.h"
#include "scene_base/operation.h"
#include "texgen/canvas.h"

// The seven texture operations. Each draws into its `canvas`, which the layer
// render sets just before `apply`. `parse` reads parameter k when bit k of the
// presence byte is set; absent ones take the defaults given with each field.

// The parameters and parser BumpLight and LightSpot share.
class LightOperation : public Operation {
public:
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t falloff = 127;
    uint8_t exponent = 2;
    Pixel colour = 0xffffff;
};

// Lights the canvas with a radial light deflected by the image's own relief.
class BumpLight final : public OperationType<BumpLight, 0, LightOperation> {
public:
    void apply() override;
    // `colour` is read from the data but the light is white.
};

// Squares of 2^shift pixels, colourB at (0, 0).
class Checker final : public OperationType<Checker, 1> {
public:
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t shift = 5;
    Pixel colourA = 0xff00ff;
    Pixel colourB = 0xffffff;
};

// Octaves firstOctave .. endOctave - 1 of gradient noise in `colour`.
class Clouds final : public OperationType<Clouds, 2> {
public:
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t firstOctave = 2;
    uint8_t endOctave = 6;
    uint8_t amplitude = 64;
    Pixel colour = 0xffffff;
};

// A radial spot of `colour`, brightest at the centre.
class LightSpot final : public OperationType<LightSpot, 3, LightOperation> {
public:
    void apply() override;
};

// Twists the image around its centre by up to angle * pi / 64 radians.
class Twirl final : public OperationType<Twirl, 4> {
public:
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    float angle = 40.0f;  // from a signed byte
};

// Inverts red, green and blue; alpha becomes 0.
class Invert final : public OperationType<Invert, 5> {
public:
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
};

// A 3 x 3 convolution, `passes` times; edges clamp, or wrap when `wrap` is
// not 0.
class Convolve final : public OperationType<Convolve, 6> {
public:
    static constexpr float kBoxWeight = 1.0f / 9.0f;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t passes = 1;
    uint8_t wrap = 0;
    // Rows top, middle, bottom; x, y, z are the left, centre and right weights.
    Vec3 kernel[3];
};
