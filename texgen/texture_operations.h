#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "math/vec3.h"
#include "scene_model/operation.h"
#include "scene_model/operation_parameters.h"
#include "texgen/canvas.h"

// The seven texture operations. Each draws into its `canvas`, which the layer
// render sets just before `apply`. `parse` reads parameter k of the class's
// `kParameters` when bit k of the presence byte is set; absent ones take the
// table's default (scene_model/operation_parameters.h).

// The parameters and parser BumpLight and LightSpot share.
class LightOperation : public Operation {
public:
    static constexpr OperationParameter kParameters[] = {
        byteParameter("falloff", 127), byteParameter("exponent", 2), colourParameter("colour", 0xffffff)};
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
    static constexpr OperationParameter kParameters[] = {
        byteParameter("shift", 5), colourParameter("colourA", 0xff00ff), colourParameter("colourB", 0xffffff)};
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t shift = 5;
    Pixel colourA = 0xff00ff;
    Pixel colourB = 0xffffff;
};

// Octaves firstOctave .. endOctave - 1 of gradient noise in `colour`.
class Clouds final : public OperationType<Clouds, 2> {
public:
    static constexpr OperationParameter kParameters[] = {
        byteParameter("firstOctave", 2), byteParameter("endOctave", 6), byteParameter("amplitude", 64),
        colourParameter("colour", 0xffffff)};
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
    // The one parameter read with readByteVerbose, and as a signed byte.
    static constexpr OperationParameter kParameters[] = {
        {"angle", OperationParameter::Read::kByteVerbose, OperationParameter::Shown::kSigned, 40, {}}};
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    float angle = 40.0f;  // from a signed byte
};

// Inverts red, green and blue; alpha becomes 0.
class Invert final : public OperationType<Invert, 5> {
public:
    // No parameters: the parse ignores the presence byte and reads nothing.
    static constexpr std::span<const OperationParameter> kParameters{};
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
};

// A 3 x 3 convolution, `passes` times; edges clamp, or wrap when `wrap` is
// not 0.
class Convolve final : public OperationType<Convolve, 6> {
public:
    static constexpr float kBoxWeight = 1.0f / 9.0f;
    static constexpr Vec3 kBoxRow{kBoxWeight, kBoxWeight, kBoxWeight};
    static constexpr OperationParameter kParameters[] = {
        byteParameter("passes", 1),           byteParameter("wrap", 0),
        vec3Parameter("kernelTop", kBoxRow),  vec3Parameter("kernelMiddle", kBoxRow),
        vec3Parameter("kernelBottom", kBoxRow)};
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;

    uint8_t passes = 1;
    uint8_t wrap = 0;
    // Rows top, middle, bottom; x, y, z are the left, centre and right weights.
    Vec3 kernel[3];
};
