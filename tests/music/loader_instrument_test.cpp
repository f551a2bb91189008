/*
 * Checks how the loader reads instrument records. Each test builds an XmModule with one or more
 * XmInstrument values, loads it through loadModule, and reads back the Song's Instrument entries.
 * The tests cover header fields and the doubled fadeout, envelope checks and clamping, and limits
 * that reject the whole module with a message naming the instrument. They also cover files that
 * end, or point past their end, inside an instrument: these keep the earlier instruments and leave
 * the rest empty. Sample slots without a sample are expected to point at the shared emptySample.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xm_builder.h"

namespace {

using xmtest::loadModule;
using xmtest::XmEnvelope;
using xmtest::XmInstrument;
using xmtest::XmModule;
using xmtest::XmSample;

// One 8-bit sample of four frames, 0 to 30, which gives each test an instrument with a sample to
// load and inspect.
XmInstrument withOneSample() {
    XmInstrument i;
    i.samples = {XmSample::pcm8({0, 10, 20, 30})};
    return i;
}

TEST(LoaderInstrument, ReadsTheInstrumentHeader) {
    XmInstrument i = withOneSample();
    i.samples.push_back(XmSample::pcm8({5}));
    // Key 0 maps to sample 0 and every other key to sample 1.
    i.keymap.fill(1);
    i.keymap[0] = 0;
    // The loop from 0 to 2 lies within the three points, so type 7 is expected to stay as given.
    i.volumeEnvelope = {.points = {{0, 48}, {4, 64}, {10, 0}}, .sustain = 1, .loopStart = 0, .loopEnd = 2, .type = 7};
    i.panningEnvelope = {.points = {{0, 32}, {8, 0}}, .type = 1};
    i.vibratoType = 2;
    i.vibratoSweep = 3;
    i.vibratoDepth = 4;
    i.vibratoRate = 5;
    i.fadeout = 0x123;
    XmModule m;
    m.instruments = {i};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    const Instrument& in = song->instruments[0];
    EXPECT_EQ(in.sampleCount, 2);
    EXPECT_EQ(in.keymap[0], 0);
    EXPECT_EQ(in.keymap[95], 1);
    EXPECT_EQ(in.volumeEnvelope.count, 3);
    EXPECT_EQ(in.volumeEnvelope.points[1].x, 4);
    EXPECT_EQ(in.volumeEnvelope.points[1].y, 64);
    EXPECT_EQ(in.volumeEnvelope.points[2].x, 10);
    EXPECT_EQ(in.volumeEnvelope.sustain, 1);
    EXPECT_EQ(in.volumeEnvelope.loopEnd, 2);
    EXPECT_EQ(in.volumeEnvelope.type, 7);
    EXPECT_EQ(in.panningEnvelope.count, 2);
    EXPECT_EQ(in.panningEnvelope.points[1].x, 8);
    EXPECT_EQ(in.panningEnvelope.type, 1);
    EXPECT_EQ(in.autoVibratoType, 2);
    EXPECT_EQ(in.autoVibratoSweep, 3);
    EXPECT_EQ(in.autoVibratoDepth, 4);
    EXPECT_EQ(in.autoVibratoRate, 5);
    EXPECT_EQ(in.fadeout, 0x246);  // doubled
    EXPECT_EQ(in.samples[1]->length, 1u);
    // Slots past the two samples point at the shared emptySample rather than at null.
    for (int j = 2; j < 16; ++j) EXPECT_EQ(in.samples[j], &emptySample) << j;
}

TEST(LoaderInstrument, FadeoutDoublesIn16Bits) {
    // Doubling wraps in 16 bits: 0xFFF gives 0x1FFE, and 0x8001 gives 0x10002, kept as 2.
    for (auto [stored, loaded] : {std::pair<uint16_t, uint16_t>{0, 0}, {0xFFF, 0x1FFE}, {0x8001, 2}}) {
        XmInstrument i = withOneSample();
        i.fadeout = stored;
        XmModule m;
        m.instruments = {i};
        auto song = loadModule(m);
        ASSERT_TRUE(song) << lastLoadError();
        EXPECT_EQ(song->instruments[0].fadeout, loaded) << stored;
    }
}

TEST(LoaderInstrument, InstrumentWithoutSamplesIsFollowedAtItsHeaderSize) {
    XmInstrument empty;
    empty.headerSize = 40;  // 11 bytes of padding after the sample count
    XmModule m;
    m.instruments = {empty, withOneSample()};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    const Instrument& first = song->instruments[0];
    EXPECT_EQ(first.sampleCount, 0);
    for (const Sample* s : first.samples) EXPECT_EQ(s, &emptySample);
    EXPECT_EQ(song->instruments[1].sampleCount, 1);
    // Frame 3 of the 8-bit sample, 30, is expected scaled by 256 to 16 bits; reading it correctly
    // shows the loader skipped the first header's padding.
    EXPECT_EQ(song->instruments[1].samples[0]->data[3], 30 * 256);
}

TEST(LoaderInstrument, EnvelopeChecks) {
    struct Case {
        const char* what;
        XmEnvelope envelope;
        uint8_t type;  // as loaded
    } cases[] = {
        {"two points keep the type", {.points = {{0, 0}, {5, 64}}, .type = 3}, 3},
        {"one point turns it off", {.points = {{0, 64}}, .type = 1}, 0},
        {"no points turn it off", {.type = 7}, 0},
        {"a loop over the points stays", {.points = {{0, 0}, {5, 64}, {9, 9}}, .loopStart = 1, .loopEnd = 2, .type = 5}, 5},
        {"a loop start past the points turns the loop off", {.points = {{0, 0}, {5, 64}}, .loopStart = 2, .loopEnd = 1, .type = 7}, 3},
        {"a loop end past the points turns the loop off", {.points = {{0, 0}, {5, 64}}, .loopStart = 0, .loopEnd = 200, .type = 5}, 1},
        {"a sustain past the points is kept", {.points = {{0, 0}, {5, 64}}, .sustain = 40, .type = 3}, 3},
    };
    // Fewer than two points clears the whole type. A loop index past the last point clears only
    // the value 4 of the type (7 becomes 3, 5 becomes 1). A sustain out of range is left alone.
    for (const Case& c : cases) {
        XmInstrument i = withOneSample();
        i.volumeEnvelope = c.envelope;
        // The same envelope goes to both slots, so volume and panning are shown to follow the same
        // rules.
        i.panningEnvelope = c.envelope;
        XmModule m;
        m.instruments = {i};
        auto song = loadModule(m);
        ASSERT_TRUE(song) << c.what << ": " << lastLoadError();
        EXPECT_EQ(song->instruments[0].volumeEnvelope.type, c.type) << c.what;
        EXPECT_EQ(song->instruments[0].panningEnvelope.type, c.type) << c.what;
    }
}

TEST(LoaderInstrument, EnvelopeValuesAreClampedTo64) {
    XmInstrument i = withOneSample();
    // y values above 64 become 64, 32767 and 65535 included; 64 itself and the x positions are
    // left as read.
    i.volumeEnvelope = {.points = {{0, 15}, {4, 32767}, {7, 65535}, {8, 64}, {9, 65}}, .type = 1};
    i.panningEnvelope = {.points = {{0, 0}, {2, 0x8000}}, .type = 1};
    XmModule m;
    m.instruments = {i};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    const Instrument& in = song->instruments[0];
    const uint16_t expected[] = {15, 64, 64, 64, 64};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(in.volumeEnvelope.points[k].y, expected[k]) << k;
    EXPECT_EQ(in.volumeEnvelope.points[2].x, 7);
    EXPECT_EQ(in.panningEnvelope.points[1].y, 64);
}

TEST(LoaderInstrument, RejectsInstrumentsThePlayerCannotHold) {
    struct Case {
        const char* what;
        void (*edit)(XmInstrument&);
        const char* reason;
    } cases[] = {
        {"17 samples", [](XmInstrument& i) { i.samples.assign(17, XmSample::pcm8({1})); },
         "instrument 2: 17 samples (16 at most)"},
        {"13 volume points", [](XmInstrument& i) { i.volumeEnvelope.pointCount = 13; },
         "instrument 2: 13 volume envelope points (12 at most)"},
        {"255 panning points", [](XmInstrument& i) { i.panningEnvelope.pointCount = 255; },
         "instrument 2: 255 panning envelope points (12 at most)"},
        {"header size 28", [](XmInstrument& i) { i.headerSize = 28; },
         "instrument 2: header size 28 is below 29"},
    };
    for (const Case& c : cases) {
        XmInstrument second = withOneSample();
        c.edit(second);
        XmModule m;
        // The bad instrument sits between two good ones, and the message is expected to number it
        // 2, counting from 1; a header size of 29 is the smallest accepted.
        m.instruments = {withOneSample(), second, withOneSample()};
        EXPECT_EQ(loadModule(m), nullptr) << c.what;
        EXPECT_NE(lastLoadError().find(c.reason), std::string::npos) << c.what << ": " << lastLoadError();
    }
}

TEST(LoaderInstrument, SixteenSamplesLoad) {
    XmInstrument i;
    // 16 samples, the largest count accepted, each holding one frame equal to its index.
    for (int j = 0; j < 16; ++j) i.samples.push_back(XmSample::pcm8({static_cast<int8_t>(j)}));
    XmModule m;
    m.instruments = {i};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->instruments[0].sampleCount, 16);
    // Frame 15 scaled to 16 bits is 15 * 256.
    EXPECT_EQ(song->instruments[0].samples[15]->data[0], 15 * 256);
}

// A file that ends inside an instrument's headers still plays what came
// before; that instrument and the rest stay empty.
TEST(LoaderInstrument, FileEndingInsideTheInstrumentsKeepsTheEarlierOnes) {
    XmModule m;
    m.instruments = {withOneSample(), withOneSample(), withOneSample()};
    std::vector<uint8_t> full = m.build();
    // Bytes that each of the three identical instruments takes in the built file.
    const size_t instrumentBytes = 263 + 40 + 4;
    // The last two instruments fill the end of the file, so the second starts 2 * instrumentBytes
    // before it.
    const size_t secondStart = full.size() - 2 * instrumentBytes;
    // Cuts at the second instrument's first byte and at points inside it; each load must keep
    // instrument 0 whole.
    for (size_t cut : {secondStart, secondStart + 10, secondStart + 29, secondStart + 200,
                       secondStart + 263, secondStart + 290}) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        auto song = loadModule(bytes);
        ASSERT_TRUE(song) << cut << ": " << lastLoadError();
        ASSERT_EQ(song->instruments.size(), 3u);
        EXPECT_EQ(song->instruments[0].sampleCount, 1) << cut;
        EXPECT_EQ(song->instruments[0].samples[0]->length, 4u) << cut;
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(song->instruments[i].sampleCount, 0) << cut;
            // Instruments past the cut keep no envelope either, so their type is 0.
            EXPECT_EQ(song->instruments[i].volumeEnvelope.type, 0) << cut;
            EXPECT_EQ(song->instruments[i].samples[0], &emptySample) << cut;
        }
    }
}

TEST(LoaderInstrument, HeaderSizePastTheEndLeavesTheInstrumentEmpty) {
    XmInstrument broken = withOneSample();
    broken.headerSize = 0xFFFFFF8F;  // read as a size, not as a step backwards
    XmModule m;
    m.instruments = {withOneSample(), broken};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    // Instrument 1's header size points past the end, and the test expects it to be left empty
    // while the load succeeds with instrument 0 intact.
    EXPECT_EQ(song->instruments[0].sampleCount, 1);
    EXPECT_EQ(song->instruments[1].sampleCount, 0);
}

TEST(LoaderInstrument, EmptyRecordsResolveToEmptySample) {
    // The shared empty records themselves: no samples, length 0, no data, and every slot of
    // emptyInstrument pointing at emptySample.
    EXPECT_EQ(emptyInstrument.sampleCount, 0);
    for (const Sample* s : emptyInstrument.samples) EXPECT_EQ(s, &emptySample);
    EXPECT_EQ(emptySample.length, 0u);
    EXPECT_TRUE(emptySample.data.empty());
}

}  // namespace
