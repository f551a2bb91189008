// Effects that start, restart, delay or offset notes.

#include <gtest/gtest.h>

#include "music/mixer.h"
#include "player_fixture.h"

namespace {

using playertest::Cells;
using playertest::TickPlayer;

// For each tick of row 1: whether the note (re)started on it, and the
// channel volume afterwards. Row 0 plays the tone; row 1 holds `cell`.
struct Tick {
    bool started;
    int32_t volume;
    bool operator==(const Tick&) const = default;
};
std::vector<Tick> rowOne(const xmtest::XmCell& cell, uint16_t speed) {
    // Sample volume 48 sits below the 64 ceiling, so the tables can show the volume going both up
    // and down.
    xmtest::XmModule m = playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}, {1, 0, cell}}, speed, 1);
    m.instruments[0].samples[0].volume = 48;
    TickPlayer player(m);
    std::vector<Tick> ticks;
    // A module that fails to load gives an empty vector, which no case's table matches.
    if (!player.loaded()) return ticks;
    // Playing speed ticks first finishes row 0, so the loop records exactly the ticks of row 1.
    player.ticks(speed);
    for (int i = 0; i < speed; ++i) {
        player.tick();
        const Channel& c = player.channel(0);
        // kUpdateStart in updateFlags marks a tick on which the note started or restarted.
        ticks.push_back({(c.updateFlags & kUpdateStart) != 0, c.volume});
    }
    return ticks;
}

TEST(EffectsNotes, RetriggersAndDelays) {
    // s and _ keep the tick tables short: started or not.
    const bool s = true, _ = false;
    struct Case {
        const char* what;
        xmtest::XmCell cell;
        uint16_t speed;
        std::vector<Tick> ticks;
    };
    // Effect 27 is R. Its low digit is the retrigger interval in ticks, and its high digit picks
    // how the volume changes on the retrigger. R63 gives 48 × 2 / 3 = 32, and RE2 gives 48 × 3 / 2
    // = 72, held at 64.
    const Case cases[] = {
        {"R03 restarts on tick 3 only", {0, 0, 0, 27, 0x03}, 6,
         {{_, 48}, {_, 48}, {_, 48}, {s, 48}, {_, 48}, {_, 48}}},
        {"R63 takes two thirds of the volume then", {0, 0, 0, 27, 0x63}, 6,
         {{_, 48}, {_, 48}, {_, 48}, {s, 32}, {_, 32}, {_, 32}}},
        {"R82 keeps the volume", {0, 0, 0, 27, 0x82}, 4, {{_, 48}, {_, 48}, {s, 48}, {_, 48}}},
        {"RF2 doubles it, up to 64", {0, 0, 0, 27, 0xF2}, 4, {{_, 48}, {_, 48}, {s, 64}, {_, 64}}},
        {"R12 takes 1 away", {0, 0, 0, 27, 0x12}, 4, {{_, 48}, {_, 48}, {s, 47}, {_, 47}}},
        {"R32 takes 4 away", {0, 0, 0, 27, 0x32}, 4, {{_, 48}, {_, 48}, {s, 44}, {_, 44}}},
        {"R52 takes 16 away", {0, 0, 0, 27, 0x52}, 4, {{_, 48}, {_, 48}, {s, 32}, {_, 32}}},
        {"R72 halves it", {0, 0, 0, 27, 0x72}, 4, {{_, 48}, {_, 48}, {s, 24}, {_, 24}}},
        {"R92 adds 1", {0, 0, 0, 27, 0x92}, 4, {{_, 48}, {_, 48}, {s, 49}, {_, 49}}},
        {"RC2 adds 8", {0, 0, 0, 27, 0xC2}, 4, {{_, 48}, {_, 48}, {s, 56}, {_, 56}}},
        {"RD2 adds 16, up to 64", {0, 0, 0, 27, 0xD2}, 4, {{_, 48}, {_, 48}, {s, 64}, {_, 64}}},
        {"RE2 takes one and a half, up to 64", {0, 0, 0, 27, 0xE2}, 4, {{_, 48}, {_, 48}, {s, 64}, {_, 64}}},
        {"E93 retriggers on tick 3", {0, 0, 0, 0xE, 0x93}, 6,
         {{_, 48}, {_, 48}, {_, 48}, {s, 48}, {_, 48}, {_, 48}}},
        {"E90 does nothing", {0, 0, 0, 0xE, 0x90}, 4, {{_, 48}, {_, 48}, {_, 48}, {_, 48}}},
        {"a note with ED2 starts on tick 2, with its volume column", {49, 1, 0x20, 0xE, 0xD2}, 4,
         {{_, 48}, {_, 48}, {s, 16}, {_, 16}}},
        {"ED5 at speed 4 never starts the note", {49, 1, 0x20, 0xE, 0xD5}, 4,
         {{_, 48}, {_, 48}, {_, 48}, {_, 48}}},
        {"a plain note starts on the first tick", {49, 1, 0, 0, 0}, 2, {{s, 48}, {_, 48}}},
    };
    // For ED2 the volume column 0x20 takes effect, as 16, only when the delayed note starts on
    // tick 2. ED5 asks for a tick that a speed-4 row never reaches, so nothing starts.
    for (const Case& c : cases) EXPECT_EQ(rowOne(c.cell, c.speed), c.ticks) << c.what;
}

TEST(EffectsNotes, SampleOffsetStartsLaterOrRestartsTheOldSample) {
    // Row 0 starts the 408-frame tone; row 1 a note with 9xx.
    struct Case {
        uint8_t param;
        bool started;
        uint32_t position;
    };
    const Case cases[] = {
        {0x01, true, 256},
        {0x10, false, 0},  // 4,096 is past the end: no start, the old sample from 0
    };
    for (const Case& c : cases) {
        // At speed 1, row 1 plays on the second tick. 9xx offsets the start by xx × 256 frames:
        // 0x01 gives 256 and 0x10 gives 4096, beyond the 408-frame tone.
        Cells cells = {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {49, 1, 0, 0x9, c.param}}};
        TickPlayer player(playertest::toneModule(cells, 1, 1));
        ASSERT_TRUE(player.loaded());
        // tickAndMix also mixes, moving the voice past frame 100, so a restart at 0 is told apart
        // from a voice that never moved.
        player.tickAndMix();
        const Voice* before = player.channel(0).voice;
        ASSERT_GT(before->position, 100u);
        player.tick();
        const Voice* after = player.channel(0).voice;
        // A started note takes a different voice pointer; without a start the channel keeps its
        // voice, now at position 0.
        EXPECT_EQ(after != before, c.started) << std::hex << int(c.param);
        EXPECT_EQ(after->position, c.position) << std::hex << int(c.param);
        EXPECT_NE(after->sample, nullptr);
    }
}

TEST(EffectsNotes, SampleOffsetMemoryServesALaterNote) {
    Cells cells = {{0, 0, {49, 1, 0, 0x9, 0x01}}, {1, 0, {49, 1, 0, 0x9, 0x00}}};
    TickPlayer player(playertest::toneModule(cells, 1, 1));
    ASSERT_TRUE(player.loaded());
    player.tick();
    EXPECT_EQ(player.channel(0).voice->position, 256u);
    player.tick();
    EXPECT_EQ(player.channel(0).voice->position, 256u) << "900 takes the memory";
}

TEST(EffectsNotes, EnvelopePositionJumpsIntoTheEnvelope) {
    struct Case {
        uint8_t param;
        int32_t value;
        bool ended;
    };
    // L12: 44 - 2.4 is 41.6, and the value is the accumulator shifted down.
    const Case cases[] = {{0, 64, false}, {5, 54, false}, {10, 44, false}, {12, 41, false}, {40, 20, true}};
    for (const Case& c : cases) {
        xmtest::XmModule m = playertest::toneModule({{0, 0, {49, 1, 0, 21, c.param}}}, 6, 1);
        m.instruments[0].volumeEnvelope.points = {{0, 64}, {10, 44}, {30, 20}};
        m.instruments[0].volumeEnvelope.type = 1;
        TickPlayer player(m);
        ASSERT_TRUE(player.loaded());
        player.tick();
        EXPECT_EQ(player.channel(0).volumeEnvelope.value, c.value) << "L" << int(c.param);
        EXPECT_EQ(bool(player.channel(0).volumeEnvelope.ended), c.ended) << "L" << int(c.param);
    }
}

TEST(EffectsNotes, EnvelopePositionOnPointsRunningBackwardsStaysInRange) {
    // x falls by 1 from 60000 while y rises by 64: the slope times the
    // distance to L00 is far beyond 32 bits.
    xmtest::XmModule m = playertest::toneModule({{0, 0, {49, 1, 0, 21, 0}}}, 6, 1);
    m.instruments[0].volumeEnvelope.points = {{60000, 0}, {59999, 64}, {60001, 0}};
    m.instruments[0].volumeEnvelope.type = 1;
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    player.tick();
    // Only the range is checked: the value must stay within the points' 0 to 64.
    EXPECT_GE(player.channel(0).volumeEnvelope.value, 0);
    EXPECT_LE(player.channel(0).volumeEnvelope.value, 64);
}

}  // namespace
