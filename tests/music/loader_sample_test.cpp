/*
 * Tests how the loader turns XM sample headers and delta-coded sample bytes into Sample records.
 * It covers 8-bit data widened to 16 bits, lengths and loops measured in frames, the loop type
 * codes, loops clamped into the data, guard entries after the frames, files that end inside sample
 * data, and a sample hook that fills the data in place of the file. Most cases go through
 * loadSamples. It puts the samples under the first instrument and an empty second instrument after
 * them; that instrument's sample count shows whether the read position after the sample data was
 * right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xm_builder.h"

namespace {

using xmtest::loadModule;
using xmtest::XmInstrument;
using xmtest::XmModule;
using xmtest::XmSample;

// If the loader reads too much or too little sample data, the empty instrument that follows is
// lost or misread. HugeStatedLengthIsBoundedByTheFile and the hook test rely on this.
std::unique_ptr<Song> loadSamples(const std::vector<XmSample>& samples, SampleHook hook = nullptr) {
    XmModule m;
    XmInstrument i;
    i.samples = samples;
    m.instruments = {i, XmInstrument{}};
    return loadModule(m, hook);
}

const Sample& sampleOf(const Song& song, int j) { return *song.instruments[0].samples[j]; }

// A loaded sample's length and loop against a case's expectations; the data
// holds the frames plus the guard entries.
template <class Case>
void expectLoadedLoop(const Sample& out, const Case& c) {
    EXPECT_EQ(out.length, c.length) << c.what;
    EXPECT_EQ(out.loopStart, c.expectedStart) << c.what;
    EXPECT_EQ(out.loopLength, c.expectedLength) << c.what;
    EXPECT_EQ(out.loopType, c.loopType) << c.what;
    // Each loaded sample has 8 guard entries after its frames, for example 100 frames gives 108
    // entries. An empty sample has no data at all.
    EXPECT_EQ(out.data.size(), c.length ? c.length + 8 : 0) << c.what;
}

std::vector<uint8_t> ramp(size_t bytes) {
    std::vector<uint8_t> b(bytes);
    // Multiples of 7, wrapping at 256, give varied non-zero bytes. Only lengths and loops are
    // checked on them.
    for (size_t k = 0; k < bytes; ++k) b[k] = static_cast<uint8_t>(k * 7);
    return b;
}

TEST(LoaderSample, ReadsTheSampleHeader) {
    XmSample s = XmSample::pcm8({1, 2});
    s.volume = 40;
    s.finetune = -16;
    s.pan = 200;
    s.relativeNote = -12;
    auto song = loadSamples({s});
    ASSERT_TRUE(song) << lastLoadError();
    const Sample& out = sampleOf(*song, 0);
    EXPECT_EQ(out.volume, 40);
    EXPECT_EQ(out.finetune, -16);
    EXPECT_EQ(out.pan, 200);
    EXPECT_EQ(out.relativeNote, -12);
    // 8-bit stored data is widened, so every loaded sample reports 16 bits.
    EXPECT_EQ(out.bits, 16);  // converted
}

// Lengths in frames and the loop normalisation, from the stored header.
TEST(LoaderSample, LengthsAndLoops) {
    // The stored type uses bit 1 for forward, bit 2 for ping-pong (ping-pong wins when both are
    // set) and bit 16 for 16-bit data. Loaded loopType is 1 for none, 2 for forward and 4 for
    // ping-pong. A sample without a loop gets start 0 and length equal to the whole sample. A loop
    // reaching past the end is cut: 60 + 80 > 100 gives 40. A loop starting at or past the end is
    // dropped. A length near 2^32 does not wrap: start 10 keeps 90.
    struct Case {
        const char* what;
        uint32_t bytes, loopStart, loopLength;
        uint8_t type;
        uint32_t length, expectedStart, expectedLength;
        uint8_t loopType;
    } cases[] = {
        {"no loop", 100, 20, 30, 0, 100, 0, 100, 1},
        {"forward", 100, 20, 30, 1, 100, 20, 30, 2},
        {"ping-pong", 100, 20, 30, 2, 100, 20, 30, 4},
        {"both bits: ping-pong", 100, 20, 30, 3, 100, 20, 30, 4},
        {"16-bit halves every field", 2000, 400, 600, 16 | 1, 1000, 200, 300, 2},
        {"16-bit without loop", 2000, 400, 600, 16, 1000, 0, 1000, 1},
        {"loop length 0 with a loop bit", 100, 20, 0, 1, 100, 0, 100, 1},
        {"16-bit loop length 1 halves to 0", 100, 20, 1, 16 | 2, 50, 0, 50, 1},
        {"loop reaching past the end is cut", 100, 60, 80, 1, 100, 60, 40, 2},
        {"loop starting at the end", 100, 100, 10, 2, 100, 0, 100, 1},
        {"loop starting past the end", 100, 5000, 10, 1, 100, 0, 100, 1},
        {"loop length near 2^32", 100, 10, 0xFFFFFFF0u, 1, 100, 10, 90, 2},
        {"empty sample", 0, 0, 0, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        XmSample s;
        s.bytes = ramp(c.bytes);
        s.loopStart = c.loopStart;
        s.loopLength = c.loopLength;
        s.type = c.type;
        auto song = loadSamples({s});
        ASSERT_TRUE(song) << c.what << ": " << lastLoadError();
        expectLoadedLoop(sampleOf(*song, 0), c);
    }
}

TEST(LoaderSample, EightBitDeltasDecodeAndWiden) {
    XmSample s;
    // The deltas sum as 8-bit values: 10, then 10 + 5 = 15, then 15 + 251 = 266, which wraps to
    // 10. Each frame is then multiplied by 256. 3 frames plus 8 guards gives 11 entries.
    s.bytes = {10, 5, 251};
    auto song = loadSamples({s});
    ASSERT_TRUE(song) << lastLoadError();
    const Sample& out = sampleOf(*song, 0);
    ASSERT_EQ(out.data.size(), 11u);
    EXPECT_EQ(out.data[0], 10 * 256);
    EXPECT_EQ(out.data[1], 15 * 256);
    EXPECT_EQ(out.data[2], 10 * 256);
    // Without a loop the guard entries are zero.
    for (size_t k = 3; k < out.data.size(); ++k) EXPECT_EQ(out.data[k], 0) << k;  // no loop: zeros
}

TEST(LoaderSample, SixteenBitDeltasWrapIn16Bits) {
    XmSample s;
    s.type = 16;
    // deltas 30000, 30000 (wraps to -5536), -32768, 1
    s.bytes = {0x30, 0x75, 0x30, 0x75, 0x00, 0x80, 0x01, 0x00};
    auto song = loadSamples({s});
    ASSERT_TRUE(song) << lastLoadError();
    const Sample& out = sampleOf(*song, 0);
    ASSERT_EQ(out.length, 4u);
    EXPECT_EQ(out.data[0], 30000);
    EXPECT_EQ(out.data[1], -5536);
    // -5536 + -32768 = -38304, which wraps to 27232. The next delta of 1 gives 27233.
    EXPECT_EQ(out.data[2], 27232);
    EXPECT_EQ(out.data[3], 27233);
}

TEST(LoaderSample, EightBitValuesRoundTrip) {
    std::vector<int8_t> frames = {0, 127, -128, -1, 1, 64, -64};
    auto song = loadSamples({XmSample::pcm8(frames)});
    ASSERT_TRUE(song) << lastLoadError();
    // The extremes 127 and -128 survive the delta round trip and come back times 256.
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(sampleOf(*song, 0).data[k], frames[k] * 256) << k;
}

TEST(LoaderSample, LoopGuards) {
    std::vector<int16_t> frames(140);
    for (size_t k = 0; k < frames.size(); ++k) frames[k] = static_cast<int16_t>(100 * k + 1);
    XmSample forward = XmSample::pcm16(frames);
    forward.type |= 1;
    // 16-bit loop fields are in bytes, so 14 * 2 is frame 14. The loop runs over frames 14 to 125.
    forward.loopStart = 14 * 2;
    forward.loopLength = 112 * 2;
    XmSample pingPong = forward;
    pingPong.type = 16 | 2;
    XmSample wholeForward = forward;  // the guard lands in the entries after the sample
    wholeForward.loopStart = 0;
    wholeForward.loopLength = 140 * 2;
    XmSample wholePingPong = wholeForward;
    wholePingPong.type = 16 | 2;

    auto song = loadSamples({forward, pingPong, wholeForward, wholePingPong});
    ASSERT_TRUE(song) << lastLoadError();
    // The forward guard after the loop end repeats the loop start, which holds 100 * 14 + 1 =
    // 1401.
    EXPECT_EQ(sampleOf(*song, 0).data[126], sampleOf(*song, 0).data[14]);
    EXPECT_EQ(sampleOf(*song, 0).data[126], 1401);
    // The ping-pong guard repeats the last loop frame instead. Frame 127 is outside the loop and
    // keeps its own value.
    EXPECT_EQ(sampleOf(*song, 1).data[126], sampleOf(*song, 1).data[125]);
    EXPECT_EQ(sampleOf(*song, 1).data[127], 12701);  // the sample itself is untouched
    // A loop over all 140 frames puts its guard in the entries after the sample: forward repeats
    // frame 0 (1), ping-pong repeats frame 139 (13901), and later guards stay 0.
    EXPECT_EQ(sampleOf(*song, 2).data[140], 1);
    EXPECT_EQ(sampleOf(*song, 3).data[140], 13901);
    EXPECT_EQ(sampleOf(*song, 3).data[141], 0);
}

TEST(LoaderSample, SamplesFollowEachOtherInTheFile) {
    XmSample odd;  // an odd 16-bit byte count: its last byte is skipped, not shared
    odd.type = 16;
    odd.bytes = {0x10, 0x00, 0x10, 0x00, 0x77};
    auto song = loadSamples({XmSample::pcm8({1, 2, 3}), odd, XmSample::pcm8({-5, 9})});
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(sampleOf(*song, 0).data[2], 3 * 256);
    EXPECT_EQ(sampleOf(*song, 1).length, 2u);
    // The two 16-bit deltas of 0x10 sum to 0x20. The next sample still decodes as -5 and 9, so the
    // unused odd byte was stepped over.
    EXPECT_EQ(sampleOf(*song, 1).data[1], 0x20);
    EXPECT_EQ(sampleOf(*song, 2).data[0], -5 * 256);
    EXPECT_EQ(sampleOf(*song, 2).data[1], 9 * 256);
}

// Sample data cut off by the end of the file keeps the frames present, its
// loop clamped into them.
TEST(LoaderSample, DataCutByTheEndOfTheFile) {
    struct Case {
        const char* what;
        uint8_t type;
        size_t storedBytes, presentBytes;
        uint32_t loopStart, loopLength;
        uint32_t length, expectedStart, expectedLength;
        uint8_t loopType;
    } cases[] = {
        {"8-bit, no loop", 0, 100, 60, 0, 0, 60, 0, 60, 1},
        {"8-bit, loop cut", 1, 100, 60, 40, 50, 60, 40, 20, 2},
        {"8-bit, loop gone", 2, 100, 60, 70, 20, 60, 0, 60, 1},
        {"16-bit, half a frame present", 16, 100, 61, 0, 0, 30, 0, 30, 1},
        {"nothing present", 0, 100, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        XmSample s;
        s.bytes = ramp(c.storedBytes);
        s.type = c.type;
        s.loopStart = c.loopStart;
        s.loopLength = c.loopLength;
        XmModule m;
        XmInstrument i;
        i.samples = {s};
        m.instruments = {i};
        std::vector<uint8_t> bytes = m.build();
        // Removes the absent bytes from the end of the built file, so only presentBytes of the
        // sample's data remain.
        bytes.resize(bytes.size() - (c.storedBytes - c.presentBytes));
        auto song = loadModule(bytes);
        ASSERT_TRUE(song) << c.what << ": " << lastLoadError();
        expectLoadedLoop(sampleOf(*song, 0), c);
    }
}

TEST(LoaderSample, HugeStatedLengthIsBoundedByTheFile) {
    XmSample s = XmSample::pcm8({1, 2, 3});
    // A stated length this large is clamped to what the file holds rather than refused.
    s.length = 0xFFFFFFFFu;
    auto song = loadSamples({s});
    ASSERT_TRUE(song) << lastLoadError();
    // Everything left in the file: its 3 bytes and the 29 of the empty
    // instrument after it, which is then gone.
    EXPECT_EQ(sampleOf(*song, 0).length, 32u);
    EXPECT_EQ(sampleOf(*song, 0).data[2], 3 * 256);
    EXPECT_EQ(song->instruments[1].sampleCount, 0);
}

// One call to the sample hook as recordingHook saw it.
struct HookCall {
    int32_t byteCount, bufferSize;
    uint8_t bits;
    int32_t instrument, sample;
};
// Shared by the hook tests, which clear it first.
std::vector<HookCall> hookCalls;

// Writes 1, 2, 3 and so on into the buffer and records the call.
void recordingHook(uint8_t* buffer, int32_t byteCount, uint8_t bits, int32_t instrument, int32_t sample) {
    hookCalls.push_back({byteCount, 0, bits, instrument, sample});
    // Values as stored, not delta coded: the loader must keep them as they are.
    for (int32_t k = 0; k < byteCount; ++k) buffer[k] = static_cast<uint8_t>(k + 1);
}

TEST(LoaderSample, SampleHookFillsTheDataInsteadOfTheFile) {
    hookCalls.clear();
    XmSample eight = XmSample::pcm8({100, 100, 100});
    eight.type = 1;
    eight.loopStart = 1;
    eight.loopLength = 2;
    XmSample sixteen = XmSample::pcm16({7, 7});
    auto song = loadSamples({eight, XmSample{}, sixteen}, recordingHook);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->sampleHook, &recordingHook);
    // The hook gets the byte count, not the frame count: 3 for three 8-bit frames, 4 for two
    // 16-bit frames. Instrument and sample numbers start at 0.
    ASSERT_EQ(hookCalls.size(), 2u);  // not for the empty sample
    EXPECT_EQ(hookCalls[0].byteCount, 3);
    EXPECT_EQ(hookCalls[0].bits, 8);
    EXPECT_EQ(hookCalls[0].instrument, 0);
    EXPECT_EQ(hookCalls[0].sample, 0);
    EXPECT_EQ(hookCalls[1].byteCount, 4);
    EXPECT_EQ(hookCalls[1].bits, 16);
    EXPECT_EQ(hookCalls[1].sample, 2);
    const Sample& a = sampleOf(*song, 0);
    EXPECT_EQ(a.data[0], 1 * 256);
    EXPECT_EQ(a.data[2], 3 * 256);
    EXPECT_EQ(a.data[3], 2 * 256);  // forward guard = data[loopStart]
    const Sample& b = sampleOf(*song, 2);
    // Bytes 1, 2 read little-endian give 0x0201, with no delta decoding applied.
    EXPECT_EQ(b.data[0], 0x0201);
    EXPECT_EQ(b.data[1], 0x0403);
    // The file position moved past the data all the same.
    EXPECT_EQ(song->instruments[1].sampleCount, 0);
}

TEST(LoaderSample, SampleHookSizeIsLimited) {
    hookCalls.clear();
    XmSample huge = XmSample::pcm8({1});
    huge.length = 1u << 30;  // its buffer would not fit the hook's int32 sizes
    // The refusal comes before the hook is called, and the message gives 1 << 30 as 1073741824
    // bytes.
    EXPECT_EQ(loadSamples({huge}, recordingHook), nullptr);
    EXPECT_NE(lastLoadError().find("instrument 1, sample 1: 1073741824 bytes is too long"), std::string::npos)
        << lastLoadError();
    EXPECT_TRUE(hookCalls.empty());
}

}  // namespace
