// Parameters of the seven texture operations: presence bits, encodings,
// defaults and the console lines the reads print.
#include <gtest/gtest.h>

#include <vector>

#include "texgen/texture_operations.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Parses one default-constructed Op from a presence byte and a record. Whatever parse prints on
// stdout goes into console.
template <class Op>
Op parsed(uint8_t presence, std::vector<uint8_t> bytes, std::string& console) {
    Op op;
    CaptureStdout();
    op.parse(presence, bytes.data(), int32_t(bytes.size()));
    console = GetCapturedStdout();
    return op;
}

// Presence 0x05 has bits 0 and 2 set: the falloff byte and the four-byte colour are read, and the
// exponent keeps its default. The colour bytes are little-endian, so DD DD DD 00 gives 0x00DDDDDD.
TEST(OperationParse, LightParametersAreSharedByBumpLightAndLightSpot) {
    std::string console;
    const auto spot = parsed<LightSpot>(0x05, {0x03, 0xDD, 0xDD, 0xDD, 0x00}, console);
    EXPECT_EQ(spot.falloff, 3);
    EXPECT_EQ(spot.exponent, 2) << "default";
    EXPECT_EQ(spot.colour, 0x00DDDDDDu);
    EXPECT_EQ(console, "getting uint, value:dddddd0\n");

    const auto bump = parsed<BumpLight>(0x07, {0x05, 0x01, 0x88, 0x88, 0x88, 0x00}, console);
    EXPECT_EQ(bump.falloff, 5);
    EXPECT_EQ(bump.exponent, 1);
    EXPECT_EQ(bump.colour, 0x00888888u);

    // Presence 0x08 sets only bit 3, which none of the three light parameters uses, so every
    // default stays and nothing is printed.
    const auto defaults = parsed<BumpLight>(0x08, {}, console);
    EXPECT_EQ(defaults.falloff, 127);
    EXPECT_EQ(defaults.exponent, 2);
    EXPECT_EQ(defaults.colour, 0xFFFFFFu);
    EXPECT_EQ(console, "");
}

// Presence 0x06 reads both colours and skips the shift bit. The first record bytes FF 00 00 00
// become 0x000000FF.
TEST(OperationParse, Checker) {
    std::string console;
    const auto checker = parsed<Checker>(0x06, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, console);
    EXPECT_EQ(checker.shift, 5) << "default";
    EXPECT_EQ(checker.colourA, 0x000000FFu);
    EXPECT_EQ(checker.colourB, 0x00FFFFFFu);
    EXPECT_EQ(console, "getting uint, value:ff000\ngetting uint, value:ffffff0\n");

    const auto defaults = parsed<Checker>(0x00, {}, console);
    EXPECT_EQ(defaults.shift, 5);
    EXPECT_EQ(defaults.colourA, 0xFF00FFu);
    EXPECT_EQ(defaults.colourB, 0xFFFFFFu);
}

TEST(OperationParse, Clouds) {
    std::string console;
    const auto clouds = parsed<Clouds>(0x0F, {0x03, 0x08, 0x5A, 0x3F, 0x4F, 0x6F, 0x00}, console);
    EXPECT_EQ(clouds.firstOctave, 3);
    EXPECT_EQ(clouds.endOctave, 8);
    EXPECT_EQ(clouds.amplitude, 90);
    EXPECT_EQ(clouds.colour, 0x006F4F3Fu);
    EXPECT_EQ(console, "getting uint, value:3f4f6f0\n");

    // Presence 0x0A reads only the end octave (9) and the colour (0). The first octave keeps its
    // default of 2 and the amplitude keeps 64.
    const auto some = parsed<Clouds>(0x0A, {0x09, 0x00, 0x00, 0x00, 0x00}, console);
    EXPECT_EQ(some.firstOctave, 2);
    EXPECT_EQ(some.endOctave, 9);
    EXPECT_EQ(some.amplitude, 64);
    EXPECT_EQ(some.colour, 0u);
    EXPECT_EQ(console, "getting uint, value:0000\n");
}

// The byte is read as signed: 0xF6 gives -10 and 0x80 gives -128. The printed line shows it as
// unsigned (246), and with no presence bit the angle is 40.
TEST(OperationParse, TwirlReadsASignedByteVerbosely) {
    std::string console;
    EXPECT_EQ(parsed<Twirl>(0x01, {0xF6}, console).angle, -10.0f);
    EXPECT_EQ(console, "data[0] == 246\n");
    EXPECT_EQ(parsed<Twirl>(0x01, {0x7F}, console).angle, 127.0f);
    EXPECT_EQ(parsed<Twirl>(0x01, {0x80}, console).angle, -128.0f);
    EXPECT_EQ(parsed<Twirl>(0x00, {}, console).angle, 40.0f);
    EXPECT_EQ(console, "");
}

TEST(OperationParse, ConvolveKernelRowsAndDefaults) {
    const std::vector<uint8_t> kernelBytes = {
        0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // (-1, 0, 0)
        0x00, 0x00, 0x00, 0x00, 0x9A, 0x99, 0x99, 0x3E, 0x00, 0x00, 0x00, 0x00,  // (0, 0.3, 0)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // (0, 0, 1)
    };
    std::string console;
    // Bits 2, 3 and 4 each read one kernel row of three little-endian floats (12 bytes). Passes
    // (default 1) and wrap (default 0) are not read, and no line is printed.
    const auto embossed = parsed<Convolve>(0x1C, kernelBytes, console);
    EXPECT_EQ(embossed.passes, 1);
    EXPECT_EQ(embossed.wrap, 0);
    EXPECT_EQ(embossed.kernel[0], Vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(embossed.kernel[1], Vec3(0.0f, 0.3f, 0.0f));
    EXPECT_EQ(embossed.kernel[2], Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(console, "");

    // Bits 0 and 1 read one byte each, for passes and wrap. Every kernel row keeps its default of
    // three floats nearest to 1/9.
    const auto box = parsed<Convolve>(0x03, {0x02, 0x01}, console);
    EXPECT_EQ(box.passes, 2);
    EXPECT_EQ(box.wrap, 1);
    const float ninth = 0.1111111119389534f;
    for (const Vec3& row : box.kernel) EXPECT_EQ(row, Vec3(ninth, ninth, ninth));

    // Only bit 3 is set, so the first 12 record bytes fill row 1, and rows 0 and 2 keep their
    // defaults.
    const auto middleOnly = parsed<Convolve>(0x08, std::vector<uint8_t>(kernelBytes.begin() + 12, kernelBytes.begin() + 24),
                                             console);
    EXPECT_EQ(middleOnly.kernel[0], Vec3(ninth, ninth, ninth));
    EXPECT_EQ(middleOnly.kernel[1], Vec3(0.0f, 0.3f, 0.0f));
}

// A record shorter than its presence bits needs leaves the missing fields at their defaults.
// Nothing is printed because the colour is never read.
TEST(OperationParse, ShortRecordsKeepDefaultsAndReadNothingBeyond) {
    std::string console;
    // Presence says a colour follows, but the record ends after the octaves.
    const auto clouds = parsed<Clouds>(0x0F, {0x03, 0x08, 0x5A}, console);
    EXPECT_EQ(clouds.amplitude, 90);
    EXPECT_EQ(clouds.colour, 0xFFFFFFu);
    EXPECT_EQ(console, "");
}

// clone returns a default-constructed object of the same kind, not a copy of it. The seven kinds
// have type ids 0 to 6 in the order listed.
TEST(OperationParse, CloneStartsFromDefaultsNotFromTheParsedValues) {
    std::string console;
    const auto clouds = parsed<Clouds>(0x0F, {0x03, 0x08, 0x5A, 0x3F, 0x4F, 0x6F, 0x00}, console);
    const std::unique_ptr<Operation> fresh = clouds.clone();
    const auto& copy = dynamic_cast<const Clouds&>(*fresh);
    EXPECT_EQ(copy.firstOctave, 2);
    EXPECT_EQ(copy.colour, 0xFFFFFFu);
    const struct {
        std::unique_ptr<Operation> op;
        int32_t typeId;
    } kinds[] = {{BumpLight().clone(), 0}, {Checker().clone(), 1}, {Clouds().clone(), 2}, {LightSpot().clone(), 3},
                 {Twirl().clone(), 4},     {Invert().clone(), 5},  {Convolve().clone(), 6}};
    for (const auto& k : kinds) EXPECT_EQ(k.op->typeId(), k.typeId);
}

}  // namespace
