/*
 * Tests how the loader decodes XM pattern data. It checks decodeCells on raw packed bytes, and
 * whole modules built with the xmtest builder and read back through loadModule. Decoded cells sit
 * in one flat vector, row by row, so a cell is at row * channels + channel. The cases cover which
 * note and instrument values are kept, data that stops early, how the stated header length and
 * packed size place the next pattern, and the row counts and lengths the loader refuses, whose
 * lastLoadError message is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/xm_patterns.h"
#include "xm_builder.h"

namespace {

using xmtest::loadModule;
using xmtest::XmModule;
using xmtest::XmPattern;

// Prints the five fields as note/instrument/volume/effect/parameter, so a failed EXPECT_EQ shows
// every field at once, not just the first that differs.
std::string show(const PatternCell& c) {
    return std::to_string(c.note) + "/" + std::to_string(c.instrument) + "/" + std::to_string(c.volume) +
           "/" + std::to_string(c.effect) + "/" + std::to_string(c.parameter);
}

// Each case is one packed cell. A first byte with 0x80 set is a mask whose low bits say which
// fields follow, as the cases show: 0x81 note, 0x82 instrument, 0x98 effect and parameter, 0x9F
// all five. Any other first byte starts a plain five-byte cell.
TEST(LoaderPattern, DecodesOneCell) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        PatternCell expected;
    } cases[] = {
        {"mask: note and instrument", {0x83, 49, 2}, {49, 2, 0, 0, 0}},
        {"mask: every field", {0x9F, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"mask: effect and parameter only", {0x98, 0x0F, 0x06}, {0, 0, 0, 0x0F, 6}},
        {"mask: nothing", {0x80}, {0, 0, 0, 0, 0}},
        {"plain", {49, 2, 0x40, 0x0C, 0x20}, {49, 2, 0x40, 0x0C, 0x20}},
        {"plain key off", {97, 0, 0, 0, 0}, {255, 0, 0, 0, 0}},
        {"masked key off", {0x81, 97}, {255, 0, 0, 0, 0}},
        {"note 96 is a note", {0x81, 96}, {96, 0, 0, 0, 0}},
        {"note 98 is no note", {0x81, 98}, {0, 0, 0, 0, 0}},
        {"note 255 is no note", {0x83, 255, 3}, {0, 3, 0, 0, 0}},
        {"instrument 128 kept", {0x82, 128}, {0, 128, 0, 0, 0}},
        {"instrument 129 is none", {0x82, 129}, {0, 0, 0, 0, 0}},
        {"cut inside a plain cell", {49, 2}, {49, 2, 0, 0, 0}},
        {"cut inside a masked cell", {0x9F, 1}, {1, 0, 0, 0, 0}},
        {"no data", {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Two cells are given for one cell's worth of data, so the second must stay all zero. That
        // proves decoding does not read past the data.
        std::vector<PatternCell> cells(2, PatternCell{});
        decodeCells(c.packed, cells);
        EXPECT_EQ(show(cells[0]), show(c.expected)) << c.what;
        EXPECT_EQ(show(cells[1]), show({})) << c.what << ": decoding must stop at the data's end";
    }
}

TEST(LoaderPattern, CellsAreStoredRowByRow) {
    XmModule m;
    m.channels = 3;
    m.patterns = {XmPattern{.rows = 4,
                            .cells = {{0, 0, {.note = 1}},
                                      {1, 2, {.note = 2, .instrument = 5}},
                                      {3, 1, {.note = 97}},
                                      {3, 2, {.note = 61, .instrument = 1, .volume = 0x50, .effect = 3, .parameter = 9}}}}};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    const Pattern& p = song->patterns[0];
    ASSERT_EQ(p.rows, 4);
    ASSERT_EQ(p.cells.size(), 12u);
    EXPECT_EQ(show(p.cells[0]), "1/0/0/0/0");
    // The builder's cell triples are {row, channel, fields}. Row 1, channel 2 of a 3-channel
    // pattern is index 1 * 3 + 2 = 5.
    EXPECT_EQ(show(p.cells[1 * 3 + 2]), "2/5/0/0/0");
    // Note 97 is stored as 255, the key-off value, in patterns as well as in decodeCells.
    EXPECT_EQ(show(p.cells[3 * 3 + 1]), "255/0/0/0/0");
    EXPECT_EQ(show(p.cells[3 * 3 + 2]), "61/1/80/3/9");
    // A cell the pattern never sets, row 3 channel 0, stays zero even though its neighbours are
    // set.
    EXPECT_EQ(show(p.cells[3 * 3 + 0]), "0/0/0/0/0");
}

TEST(LoaderPattern, PackedSizeZeroGivesEmptyRows) {
    XmModule m;
    m.channels = 2;
    m.patterns = {XmPattern{.rows = 37}};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->patterns[0].rows, 37);
    // 37 rows of 2 channels is 74 cells, all zero when there is no packed data.
    ASSERT_EQ(song->patterns[0].cells.size(), 74u);
    for (const PatternCell& c : song->patterns[0].cells) EXPECT_EQ(show(c), "0/0/0/0/0");
}

// The next pattern and the instruments are found through the stated header
// length and packed size, not through where decoding stopped.
TEST(LoaderPattern, StatedLengthsPlaceTheNextPattern) {
    struct Case {
        const char* what;
        uint32_t headerLength;
        std::vector<uint8_t> packed;  // for 1 row of 2 channels
    } cases[] = {
        {"header of 9", 9, {0x81, 10, 0x81, 11}},
        {"longer header", 272, {0x81, 10, 0x81, 11}},
        {"data left over after the last cell", 9, {0x81, 10, 0x81, 11, 0x81, 99, 0x81, 99}},
        {"data ends before the last cell", 9, {0x81, 10}},
    };
    for (const Case& c : cases) {
        XmModule m;
        m.channels = 2;
        m.orders = {0, 1};
        // The first pattern carries raw packed bytes that may stop early or run long. The loader
        // must still find pattern 1 and the instrument through the stated sizes.
        m.patterns = {XmPattern{.rows = 1, .headerLength = c.headerLength, .packed = c.packed},
                      XmPattern{.rows = 2, .cells = {{1, 1, {.note = 50}}}}};
        m.instruments.resize(1);
        m.instruments[0].samples = {xmtest::XmSample::pcm8({1, 2, 3})};
        auto song = loadModule(m);
        ASSERT_TRUE(song) << c.what << ": " << lastLoadError();
        EXPECT_EQ(song->patterns[0].cells[0].note, 10) << c.what;
        // Only the "data ends before the last cell" case has 2 bytes, so its channel 1 cell stays
        // empty instead of reading on into the next pattern.
        EXPECT_EQ(song->patterns[0].cells[1].note, c.packed.size() > 2 ? 11 : 0) << c.what;
        ASSERT_EQ(song->patterns[1].rows, 2) << c.what;
        // Index 3 is row 1, channel 1 of a 2-channel pattern (1 * 2 + 1).
        EXPECT_EQ(song->patterns[1].cells[3].note, 50) << c.what;
        EXPECT_EQ(song->instruments[0].sampleCount, 1) << c.what;
        // The instrument's 3-byte sample must still be read whole after the first pattern's odd
        // lengths.
        EXPECT_EQ(song->instruments[0].samples[0]->length, 3u) << c.what;
    }
}

TEST(LoaderPattern, RejectsPatternsThePlayerCannotHold) {
    struct Case {
        const char* what;
        XmPattern pattern;
        const char* reason;
    } cases[] = {
        {"0 rows", {.rows = 0}, "pattern 1: 0 rows (1 to 256 allowed)"},
        {"257 rows", {.rows = 257}, "pattern 1: 257 rows"},
        {"header length 8", {.headerLength = 8}, "pattern 1: header length 8 is below 9"},
        {"header length past the end", {.headerLength = 0x80000000u}, "pattern 1: its data"},
        {"packed data past the end", {.packed = std::vector<uint8_t>{0x80}, .packedSize = 5000},
         "pattern 1: its data (5000 bytes at offset"},
    };
    for (const Case& c : cases) {
        XmModule m;
        // The bad pattern comes second, so every message names pattern 1. The reasons are matched
        // as substrings of lastLoadError.
        m.patterns = {XmPattern{}, c.pattern};
        EXPECT_EQ(loadModule(m), nullptr) << c.what;
        EXPECT_NE(lastLoadError().find(c.reason), std::string::npos) << c.what << ": " << lastLoadError();
    }
}

TEST(LoaderPattern, FileEndingInsideAPatternHeaderIsRejected) {
    XmModule m;
    m.patterns.resize(2);
    std::vector<uint8_t> bytes = m.build();
    // Removing 4 bytes leaves the last pattern's header only partly present. The loader must
    // refuse the file and say so, rather than read on.
    bytes.erase(bytes.end() - 4, bytes.end());  // the second pattern (empty) is 9 bytes long
    EXPECT_EQ(loadModule(bytes), nullptr);
    EXPECT_NE(lastLoadError().find("pattern 1: the file ends inside its header"), std::string::npos)
        << lastLoadError();
}

TEST(LoaderPattern, RowCountLimitsLoad) {
    XmModule m;
    m.channels = 1;
    // 256 rows is the largest count accepted. With 1 channel, cell 255 is the last row. The second
    // pattern loading with 1 row shows the read position after 256 rows is right.
    m.patterns = {XmPattern{.rows = 256, .cells = {{255, 0, {.note = 5}}}}, XmPattern{.rows = 1}};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->patterns[0].cells[255].note, 5);
    EXPECT_EQ(song->patterns[1].rows, 1);
}

TEST(LoaderPattern, NoChannelsGivesRowsWithoutCells) {
    XmModule m;
    // With no channels the default pattern keeps its 64 rows but holds no cells.
    m.channels = 0;
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->patterns[0].rows, 64);
    EXPECT_TRUE(song->patterns[0].cells.empty());
}

}  // namespace
