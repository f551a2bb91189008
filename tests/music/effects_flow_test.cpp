// Effects that move through the song: position jump, pattern break, speed
// and BPM, pattern loop and pattern delay.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace {

using playertest::Cells;
using playertest::TickPlayer;
using Rows = std::vector<std::pair<int32_t, int32_t>>;

// Three orders over three 64-row patterns; `cells` go into pattern 0.
xmtest::XmModule threeOrders(const Cells& cells, uint16_t restart = 0) {
    // Only pattern 0 gets the cells and the other two stay empty, so any move away from order 0
    // row 1 comes from the effects. Speed 1 makes every tick start a row.
    xmtest::XmModule m = playertest::toneModule(cells, 1, 2);
    m.patterns = {xmtest::XmPattern{}, xmtest::XmPattern{}, xmtest::XmPattern{}};
    m.patterns[0].cells = cells;
    m.orders = {0, 1, 2};
    m.restartPosition = restart;
    return m;
}

TEST(EffectsFlow, BreaksAndJumpsPickTheNextOrderAndRow) {
    struct Case {
        const char* what;
        Cells cells;
        std::pair<int32_t, int32_t> next;
    };
    // The D parameter is read as two decimal digits, so D32 is row 32 and D70, row 70, is out of
    // range. B07 names an order past the three there are.
    const Case cases[] = {
        {"D32 goes to row 32 of the next order", {{0, 0, {0, 0, 0, 0xD, 0x32}}}, {1, 32}},
        {"D70 is above 63: row 0", {{0, 0, {0, 0, 0, 0xD, 0x70}}}, {1, 0}},
        {"D63 is the last row allowed", {{0, 0, {0, 0, 0, 0xD, 0x63}}}, {1, 63}},
        {"B02 goes to row 0 of order 2", {{0, 0, {0, 0, 0, 0xB, 0x02}}}, {2, 0}},
        {"B past the song length goes to order 0", {{0, 0, {0, 0, 0, 0xB, 0x07}}}, {0, 0}},
        {"jump in channel 0, break in channel 1: order from the jump, row from the break",
         {{0, 0, {0, 0, 0, 0xB, 0x02}}, {0, 1, {0, 0, 0, 0xD, 0x10}}},
         {2, 10}},
        {"break in channel 0, jump in channel 1: order from the jump, row 0",
         {{0, 0, {0, 0, 0, 0xD, 0x10}}, {0, 1, {0, 0, 0, 0xB, 0x02}}},
         {2, 0}},
    };
    for (const Case& c : cases) {
        TickPlayer player(threeOrders(c.cells));
        ASSERT_TRUE(player.loaded());
        // rowStarts(2) returns row 0 of order 0, then wherever the effect sends the song.
        const Rows rows = player.rowStarts(2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], c.next) << c.what;
    }
}

TEST(EffectsFlow, BreakOnTheLastOrderGoesToOrderZeroWhateverTheRestart) {
    Cells cells = {{0, 0, {0, 0, 0, 0xB, 0x02}}};
    xmtest::XmModule m = threeOrders(cells, 1);
    m.patterns[2].cells = {{0, 0, {0, 0, 0, 0xD, 0x05}}};
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    // B02 moves to order 2, the last; its D05 then wraps to order 0, row 5, not to restart order
    // 1.
    const Rows expected = {{0, 0}, {2, 0}, {0, 5}};
    EXPECT_EQ(player.rowStarts(3), expected);
}

TEST(EffectsFlow, SpeedAndBpm) {
    struct Case {
        uint8_t param;
        int32_t speed, bpm, framesPerTick;
    };
    // A parameter below 0x20 sets the speed, and 0x20 or more sets the BPM, leaving the other at 1
    // or 125. The expected frames a tick are 110250 divided by the BPM, rounded down: 110250 / 32
    // = 3445.3 gives 3445.
    const Case cases[] = {{0x1F, 31, 125, 882}, {0x20, 1, 32, 3445}, {0xFF, 1, 255, 432}, {0x06, 6, 125, 882}};
    for (const Case& c : cases) {
        TickPlayer player(playertest::toneModule({{0, 0, {0, 0, 0, 0xF, c.param}}}, 1, 1));
        ASSERT_TRUE(player.loaded());
        player.tick();
        EXPECT_EQ(player.playback().speed, c.speed) << std::hex << int(c.param);
        EXPECT_EQ(player.playback().bpm, c.bpm);
        EXPECT_EQ(player.playback().samplesPerTick, c.framesPerTick);
    }
}

TEST(EffectsFlow, SpeedZeroStartsARowOnEveryTick) {
    TickPlayer player(playertest::toneModule({{0, 0, {0, 0, 0, 0xF, 0x00}}}, 6, 1));
    ASSERT_TRUE(player.loaded());
    // Although the module asks for speed 6, after F00 each of the four ticks starts the next row.
    const Rows expected = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    EXPECT_EQ(player.rowStarts(4), expected);
}

TEST(EffectsFlow, PatternLoopPlaysItsRowsAgain) {
    Cells cells = {{16, 0, {0, 0, 0, 0xE, 0x60}}, {20, 0, {0, 0, 0, 0xE, 0x62}}};
    TickPlayer player(playertest::toneModule(cells, 1, 1));
    ASSERT_TRUE(player.loaded());
    // E60 on row 16 marks the loop start and E62 on row 20 goes back twice, so rows 16 to 20 play
    // 3 times. That is 16 + 15 row starts, then 3 more to reach row 23.
    const Rows rows = player.rowStarts(16 + 15 + 3);
    Rows expected;
    for (int r = 0; r < 16; ++r) expected.emplace_back(0, r);
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 16; r <= 20; ++r) expected.emplace_back(0, r);
    expected.emplace_back(0, 21);
    expected.emplace_back(0, 22);
    expected.emplace_back(0, 23);
    EXPECT_EQ(rows, expected);
}

// E6x moves the song's row on the first tick; the later ticks of that row
// still run its own cells (here a volume slide), not those of the row the
// loop goes back to, nor of row -1 for a loop from row 0.
TEST(EffectsFlow, LaterTicksOfAPatternLoopRowKeepTheirCells) {
    struct Case {
        int loopRow, loopEndRow;
    };
    for (const Case c : {Case{0, 1}, Case{16, 20}}) {
        Cells cells = {
            {c.loopRow, 0, {0, 0, 0, 0xE, 0x60}},
            {c.loopEndRow, 0, {0, 0, 0, 0xE, 0x61}},
            {c.loopEndRow - 1, 1, {49, 1, 0, 0xA, 0x40}},  // slide up, on the row before
            {c.loopEndRow, 1, {0, 0, 0, 0xA, 0x04}},        // slide down by 4 a tick
        };
        TickPlayer player(playertest::toneModule(cells, 3, 2));
        ASSERT_TRUE(player.loaded());
        // At speed 3, 3 × loopEndRow + 1 ticks end on the first tick of the loop's end row, after
        // the row before slid the volume up to 64. Two more ticks slide it down 4 each, to 56.
        player.ticks(3 * c.loopEndRow + 1);
        ASSERT_EQ(player.channel(1).volume, 64);
        player.ticks(2);
        EXPECT_EQ(player.channel(1).volume, 56) << "loop from row " << c.loopRow;
    }
}

TEST(EffectsFlow, PatternDelayRepeatsTheRowsTicks) {
    Cells cells = {{0, 0, {0, 0, 0, 0xE, 0xE1}}, {0, 1, {49, 1, 0x50, 0xA, 0x01}}};
    TickPlayer player(playertest::toneModule(cells, 3, 2));
    ASSERT_TRUE(player.loaded());
    // EE1 plays row 0's 3 ticks twice, so the seventh tick is the first to start row 1.
    const Rows rows = player.rowStarts(7);
    const Rows expected = {{0, 0}, {0, 1}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(player.channel(1).volume, 64 - 5) << "the slide ran on all 5 later ticks";
}

}  // namespace
