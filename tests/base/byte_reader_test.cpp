/*
 * Checks ByteReader's optional-field reads. A field marked present consumes its bytes in order,
 * and an absent one returns the given default without moving. A read needing more bytes than
 * remain returns the default, consumes nothing and sets overrun. readU32 and readByteVerbose print
 * a line, and only when they actually read.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include "tests/support/console.h"
#include "tests/scene/scene_bytes.h"

TEST(ByteReader, PresentFieldsAreConsumedInOrderAndAbsentOnesTakeTheirDefault) {
    // Layout: one byte, four for the integer, four for the float, twelve for the vector, then
    // 0x07; the present reads consume 1 + 4 + 4 + 12 = 21 bytes.
    const Bytes bytes = join({{0x2A}, u32le(0x12345678), f32le(1.5f), vec3le(1, 2, 3), {0x07}});
    ByteReader reader(bytes.data(), int32_t(bytes.size()));

    EXPECT_EQ(reader.readByte(true, 9), 0x2A);
    EXPECT_EQ(reader.readByte(false, 9), 9);  // absent: nothing consumed
    EXPECT_EQ(reader.readU32Quiet(true, 0), 0x12345678u);
    EXPECT_EQ(reader.readU32Quiet(false, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(reader.readFloat(true, 0.0f), 1.5f);
    EXPECT_EQ(reader.readFloat(false, -2.0f), -2.0f);
    EXPECT_EQ(reader.readVec3(false, {4, 5, 6}), Vec3(4, 5, 6));
    EXPECT_EQ(reader.readVec3(true, {0, 0, 0}), Vec3(1, 2, 3));
    EXPECT_EQ(reader.position(), 21);
    EXPECT_EQ(reader.cursor(), bytes.data() + 21);
    EXPECT_EQ(*reader.cursor(), 0x07);
    EXPECT_FALSE(reader.overrun());
}

TEST(ByteReader, ReadU32PrintsEachStoredByteInPlainHex) {
    struct Case {
        Bytes bytes;
        uint32_t value;
        const char* line;
    };
    // The line shows the bytes in stored order, each in hex without leading zeros, not the
    // little-endian value: FF 00 FF 00 prints ff, 0, ff, 0 as ff0ff0 while the value is
    // 0x00FF00FF.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0x00000000, "getting uint, value:0000\n"},
        {{0xFF, 0x00, 0xFF, 0x00}, 0x00FF00FF, "getting uint, value:ff0ff0\n"},
        {{0x3F, 0x4F, 0x6F, 0x00}, 0x006F4F3F, "getting uint, value:3f4f6f0\n"},
        {{0x0A, 0xB0, 0x01, 0x10}, 0x1001B00A, "getting uint, value:ab0110\n"},
    };
    for (const Case& c : cases) {
        ByteReader reader(c.bytes.data(), 4);
        uint32_t value = 0;
        EXPECT_EQ(stdoutOf([&] { value = reader.readU32(true, 7); }), c.line);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(reader.position(), 4);
    }
}

TEST(ByteReader, OnlyTheVerboseReadsPrintAndOnlyWhenPresent) {
    const Bytes bytes = {0x05, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x01, 0x02, 0x03, 0x04};
    ByteReader reader(bytes.data(), int32_t(bytes.size()));
    std::string out = stdoutOf([&] {
        reader.readByte(true, 0);
        reader.readU32Quiet(true, 0);
        reader.readU32(false, 0);
        reader.readByteVerbose(false, 0);
    });
    EXPECT_EQ(out, "");

    // The position printed is the one before the read.
    uint8_t value = 0;
    // The two present reads took bytes 0 to 4 and the two absent ones took none, so this read sits
    // at index 5, whose 0xC8 is 200.
    out = stdoutOf([&] { value = reader.readByteVerbose(true, 0); });
    EXPECT_EQ(out, "data[5] == 200\n");
    EXPECT_EQ(value, 200);
    EXPECT_EQ(reader.position(), 6);
}

TEST(ByteReader, AReadPastTheEndYieldsTheDefaultConsumesNothingAndMarksTheReader) {
    const Bytes bytes = {0x01, 0x02, 0x03};
    // After `start` bytes, each read below needs more than remain.
    for (int32_t start = 0; start <= 3; ++start) {
        ByteReader reader(bytes.data(), 3);
        for (int32_t i = 0; i < start; ++i) reader.readByte(true, 0);
        const std::string out = stdoutOf([&] {
            EXPECT_EQ(reader.readU32(true, 0xDEADBEEF), 0xDEADBEEFu);
            EXPECT_EQ(reader.readU32Quiet(true, 0xCAFE), 0xCAFEu);
            EXPECT_EQ(reader.readFloat(true, 0.25f), 0.25f);
            EXPECT_EQ(reader.readVec3(true, {7, 8, 9}), Vec3(7, 8, 9));
        });
        EXPECT_EQ(out, "") << "a failed read prints nothing";
        EXPECT_EQ(reader.position(), start);
        EXPECT_TRUE(reader.overrun());
    }

    // A zero length makes even one-byte reads fail, though the buffer holds data; readByteVerbose
    // then prints nothing.
    ByteReader empty(bytes.data(), 0);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(empty.readByteVerbose(true, 4), 4); }), "");
    EXPECT_EQ(empty.readByte(true, 5), 5);
    EXPECT_TRUE(empty.overrun());

    // An absent field needs no bytes, so it never overruns.
    ByteReader absent(bytes.data(), 0);
    absent.readVec3(false, {});
    absent.readU32(false, 0);
    EXPECT_FALSE(absent.overrun());
}

TEST(ByteReader, AVectorThatDoesNotFitWholeIsNotReadInPart) {
    const Bytes bytes = vec3le(1, 2, 3);
    // Length 11 leaves one byte short of the vector's twelve; the following float read returning
    // 1.0 shows the first component was not consumed.
    ByteReader reader(bytes.data(), 11);
    EXPECT_EQ(reader.readVec3(true, {0, 0, 0}), Vec3(0, 0, 0));
    EXPECT_EQ(reader.position(), 0);
    EXPECT_EQ(reader.readFloat(true, 0.0f), 1.0f);
}
