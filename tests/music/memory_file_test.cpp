/*
 * Tests the in-memory file functions. setMemoryFileBytes supplies the one byte buffer every
 * memOpen reads, whatever name is passed. memRead, memSeek and memTell share a single position
 * that stays between 0 and the buffer size. The fixture sets the bytes before opening and closes
 * the file before clearing them.
 */
#include "music/memory_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A 60-byte stand-in for the song: the identification text, then counting bytes.
std::vector<uint8_t> songLikeBytes() {
    std::vector<uint8_t> bytes(60);
    // Each byte equals its offset, so a value read back shows where it came from. The first 17
    // bytes are then overwritten by the text.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::memcpy(bytes.data(), "Extended Module: ", 17);
    return bytes;
}

class MemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opened file points straight at this vector's storage (see data == bytes.data()), so
        // the bytes are set before opening.
        setMemoryFileBytes(bytes);
        file = memOpen("musdfasdf.xm");
    }
    void TearDown() override {
        memClose(file);
        setMemoryFileBytes({});
    }
    // The handle is opaque, so the tests cast it to see size and position.
    MemoryFile& state() { return *static_cast<MemoryFile*>(file); }

    std::vector<uint8_t> bytes = songLikeBytes();
    void* file = nullptr;
};

TEST_F(MemoryFileTest, OpensOverTheBytesWhateverTheName) {
    for (const char* name : {"musdfasdf.xm", "", "other"}) {
        void* f = memOpen(name);
        auto* m = static_cast<MemoryFile*>(f);
        EXPECT_EQ(m->size, 60) << name;
        EXPECT_EQ(m->position, 0) << name;
        EXPECT_EQ(m->data, bytes.data()) << name;
        memClose(f);
    }
}

TEST_F(MemoryFileTest, ReadsTheIdentificationText) {
    char text[18] = {};
    EXPECT_EQ(memRead(text, 17, file), 17);
    EXPECT_STREQ(text, "Extended Module: ");
    EXPECT_EQ(memTell(file), 17);
}

TEST_F(MemoryFileTest, ReadsStopAtTheEnd) {
    uint8_t out[100] = {};
    memSeek(file, 50, 0);
    // 50 + 100 passes the 60-byte end, so only 10 bytes are copied and out[10] is left alone.
    EXPECT_EQ(memRead(out, 100, file), 10);  // across the end: only what is left
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[9], 59);
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(memTell(file), 60);
    EXPECT_EQ(memRead(out, 100, file), 0);   // at the end: nothing
    EXPECT_EQ(memRead(out, 1, file), 0);
    EXPECT_EQ(memTell(file), 60);
}

TEST_F(MemoryFileTest, ReadsOfNothingOrLessCopyNothing) {
    uint8_t out[64] = {7, 7, 7, 7};
    memSeek(file, 20, 0);
    EXPECT_EQ(memRead(out, 0, file), 0);
    // A negative count copies nothing and returns 0, like a count of 0.
    EXPECT_EQ(memRead(out, -5, file), 0);
    EXPECT_EQ(out[0], 7);
    // From position 20, a count of INT32_MAX would overflow if added to the position. The read
    // returns the 40 bytes that are left.
    EXPECT_EQ(memRead(out, INT32_MAX, file), 40);  // no wrap of position + count
    EXPECT_EQ(memTell(file), 60);
}

TEST_F(MemoryFileTest, SeekOrigins) {
    // Origin 0 is absolute, 1 relative and 2 from the end; other origins do not move. The result
    // is clamped to 0..60, so from 10 an offset of -7 from the end gives 53 and +200 absolute
    // gives 60.
    struct Case {
        int32_t from, offset;
        uint8_t origin;
        int32_t expected;
    } cases[] = {
        {10, 60, 0, 60},        // absolute
        {10, 0, 2, 60},         // from the end
        {10, -7, 2, 53},
        {10, 200, 0, 60},       // past the end stops at the end
        {10, 5, 1, 15},         // relative
        {10, 100, 1, 60},
        {10, 30, 3, 10},        // unknown origin: no move
        {10, 30, 255, 10},
        {10, -20, 1, 0},        // never below the start
        {10, -1, 0, 0},
        {10, -100, 2, 0},
        {50, INT32_MAX, 1, 60},  // no wrap
        {10, INT32_MIN, 1, 0},
    };
    for (const Case& c : cases) {
        // An absolute seek first puts every case at its starting point.
        memSeek(file, c.from, 0);
        memSeek(file, c.offset, c.origin);
        EXPECT_EQ(memTell(file), c.expected)
            << "from " << c.from << " offset " << c.offset << " origin " << int(c.origin);
        EXPECT_EQ(state().position, c.expected);
    }
}

TEST_F(MemoryFileTest, ReadAfterSeekBelowStartReadsFromTheStart) {
    char text[9] = {};
    // -30 from position 0 clamps to 0, so the read starts at the text.
    memSeek(file, -30, 1);
    EXPECT_EQ(memRead(text, 8, file), 8);
    EXPECT_STREQ(text, "Extended");
}

TEST(MemoryFile, WithNoBytesSetEveryReadIsEmpty) {
    setMemoryFileBytes({});
    void* f = memOpen("x");
    uint8_t out[4];
    EXPECT_EQ(static_cast<MemoryFile*>(f)->size, 0);
    EXPECT_EQ(memRead(out, 4, f), 0);
    // With no bytes, any seek stays at 0.
    memSeek(f, 10, 0);
    EXPECT_EQ(memTell(f), 0);
    memClose(f);
}

}  // namespace
