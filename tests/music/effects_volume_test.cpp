// Volume column and volume, pan and global volume effects, tick by tick.

#include <gtest/gtest.h>

#include "music/mixer.h"
#include "player_fixture.h"

namespace {

using playertest::Cells;
using playertest::TickPlayer;

// Channel 0 plays the tone (sample volume 40) on row 0 with the volume
// column byte and effect given; returns the channel volume after each tick.
std::vector<int32_t> volumes(uint8_t volumeColumn, uint8_t effect, uint8_t param, int ticks, uint16_t speed = 4) {
    xmtest::XmModule m = playertest::toneModule({{0, 0, {49, 1, volumeColumn, effect, param}}}, speed, 1);
    // Set after the module is built so that every case starts from 40, a value distinct from both
    // the 0 and the 64 that set-volume bytes produce.
    m.instruments[0].samples[0].volume = 40;
    TickPlayer player(m);
    std::vector<int32_t> out;
    // A module that fails to load yields an empty vector, so each test's comparison fails against
    // the empty list.
    if (!player.loaded()) return out;
    for (int i = 0; i < ticks; ++i) {
        player.tick();
        // Read after tick(), so element 0 is the volume once the row's first tick has been
        // processed.
        out.push_back(player.channel(0).volume);
    }
    return out;
}

TEST(EffectsVolume, VolumeColumnPerTick) {
    struct Case {
        uint8_t column;
        std::vector<int32_t> perTick;
    };
    // Worked values from 40: 0x10 sets 0 and 0x50 sets 64 (0x50 - 0x10). 0x62 takes 2 on each
    // tick, 40 down to 32. 0x6F takes 15 and stops at 0, and 0x7A adds 10 and stops at 64. 0x85
    // and 0x9F change 40 by 5 and 15 once. 0x0F and 0x51 leave it alone.
    const Case cases[] = {
        {0x10, {0, 0, 0, 0}},
        {0x50, {64, 64, 64, 64}},
        {0x51, {40, 40, 40, 40}},  // nothing
        {0x0F, {40, 40, 40, 40}},
        {0x62, {38, 36, 34, 32}},  // 8 over a row of 4 ticks, the first included
        {0x6F, {25, 10, 0, 0}},
        {0x7A, {50, 60, 64, 64}},
        {0x85, {35, 35, 35, 35}},  // fine: first tick only
        {0x9F, {55, 55, 55, 55}},
    };
    // The column byte is printed in hex to name the failing case.
    for (const Case& c : cases) EXPECT_EQ(volumes(c.column, 0, 0, 4), c.perTick) << std::hex << int(c.column);
}

TEST(EffectsVolume, VolumeEffectsPerTick) {
    struct Case {
        const char* what;
        uint8_t effect, param;
        std::vector<int32_t> perTick;
    };
    // Unlike the volume column slides above, A slides skip the row's first tick: A30 adds 3 from
    // tick 1, A0F takes 15 down to 0, and with both nibbles set the up nibble is used. EA and EB
    // act on tick 0 only. EC2 zeroes the volume on tick 2, while EC0 never cuts.
    const Case cases[] = {
        {"C80 sets 128, past 64", 0xC, 0x80, {128, 128, 128, 128}},
        {"A30 slides up on later ticks", 0xA, 0x30, {40, 43, 46, 49}},
        {"A0F slides down, not below 0", 0xA, 0x0F, {40, 25, 10, 0}},
        {"A35: up wins", 0xA, 0x35, {40, 43, 46, 49}},
        {"EA5 fine up once", 0xE, 0xA5, {45, 45, 45, 45}},
        {"EB5 fine down once", 0xE, 0xB5, {35, 35, 35, 35}},
        {"EC2 cuts on tick 2", 0xE, 0xC2, {40, 40, 0, 0}},
        {"EC0 does nothing", 0xE, 0xC0, {40, 40, 40, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(volumes(0, c.effect, c.param, 4), c.perTick) << c.what;
}

// Channel volume 128 from C80 is expected to reach the voice as 255.
TEST(EffectsVolume, SetVolume128GivesVoiceVolume255) {
    TickPlayer player(playertest::toneModule({{0, 0, {49, 1, 0, 0xC, 0x80}}}, 4, 1));
    ASSERT_TRUE(player.loaded());
    player.tick();
    EXPECT_EQ(player.channel(0).voice->volume, 255);
}

TEST(EffectsVolume, MemoriesAreSharedAsTheyShouldBe) {
    Cells cells = {
        {0, 0, {49, 1, 0, 0xE, 0xA3}},  // EA3
        {1, 0, {0, 0, 0, 0xE, 0xB0}},   // EB0 takes the shared 3
        {2, 0, {0, 0, 0, 0xA, 0x02}},   // A02
        {3, 0, {0, 0, 0, 0x6, 0x00}},   // 600 takes A's 02
    };
    // At speed 2 each ticks(2) below finishes one row. EA3 raises 40 to 43 on tick 0, and EB0
    // reuses the 3 to return to 40. A02 lowers by 2 on the row's second tick to 38, and 600 reuses
    // A's 02 for 36.
    xmtest::XmModule m = playertest::toneModule(cells, 2, 1);
    m.instruments[0].samples[0].volume = 40;
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volume, 43);
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volume, 40);
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volume, 38);
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volume, 36);
}

TEST(EffectsVolume, GlobalVolumeReachesTheVoiceWhenItsVolumeIsPushed) {
    Cells cells = {{0, 0, {49, 1, 0, 16, 0x20}}, {1, 0, {0, 0, 0, 17, 0x08}}};
    TickPlayer player(playertest::toneModule(cells, 3, 1));
    ASSERT_TRUE(player.loaded());
    player.tick();
    EXPECT_EQ(player.playback().globalVolume, 32);
    // Effect 16 with 0x20 has set the global volume to 32 on the first tick, and the voice volume
    // is expected to be 63 at that point.
    EXPECT_EQ(player.channel(0).voice->volume, 63);
    // Speed is 3: these three ticks finish row 0 and play tick 0 of row 1. The next two are the
    // later ticks of row 1, where effect 17 with 08 takes 8 each time, 32 down to 16.
    player.ticks(3);
    player.ticks(2);
    EXPECT_EQ(player.playback().globalVolume, 32 - 16) << "H08 slides down 8 on each later tick";
}

TEST(EffectsVolume, TremoloChangeStaysWhenTheNextRowHasAnotherEffect) {
    Cells cells = {{0, 0, {49, 1, 0, 0x7, 0x8F}}, {1, 0, {0, 0, 0, 0, 0}}};
    xmtest::XmModule m = playertest::toneModule(cells, 3, 1);
    m.instruments[0].samples[0].volume = 32;
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    // With speed 3, three ticks play all of row 0's tremolo; the offset left then is read before
    // row 1 starts.
    player.ticks(3);
    const int32_t offset = player.channel(0).volumeOffset;
    EXPECT_NE(offset, 0);
    player.tick();
    // Row 1 carries no effect, and the test expects the last tremolo offset to be kept in the
    // volume rather than dropped back to 32.
    EXPECT_EQ(player.channel(0).volume, 32 + offset);
}

TEST(EffectsVolume, TremorAlternatesOnAndOffTicks) {
    TickPlayer player(playertest::toneModule({{0, 0, {49, 1, 0, 29, 0x11}}}, 8, 1));
    ASSERT_TRUE(player.loaded());
    std::vector<int32_t> offsets;
    for (int i = 0; i < 8; ++i) {
        player.tick();
        offsets.push_back(player.channel(0).volumeOffset);
    }
    // Offsets are read after each tick at speed 8, so the whole of one row shows, with the off
    // ticks carrying an offset of -64.
    const std::vector<int32_t> expected = {0, 0, -64, -64, 0, 0, -64, -64};  // 2 on, 2 off
    EXPECT_EQ(offsets, expected);
}

// Pan 0 is the left side and 255 the right, as XM files mean it.
TEST(EffectsPan, PanEffectsAndWhereTheyPutTheSound) {
    struct Case {
        const char* what;
        uint8_t column, effect, param;
        int32_t pan, left, right;
    };
    // E8F sets pan 0xF * 16 = 240. A pan at either edge puts the whole 127 on one side and 0 on
    // the other.
    const Case cases[] = {
        {"800 is left", 0, 0x8, 0x00, 0, 127, 0},
        {"8FF is right", 0, 0x8, 0xFF, 255, 0, 127},
        {"E8F", 0, 0xE, 0x8F, 240, 7, 119},
        {"volume column C0", 0xC0, 0, 0, 0, 127, 0},
        {"volume column D4: 128 - 4", 0xD4, 0, 0, 124, 65, 61},
    };
    for (const Case& c : cases) {
        // Speed 1 makes every tick start a new row; one tick is enough to set the pan and the
        // voice targets.
        TickPlayer player(playertest::toneModule({{0, 0, {49, 1, c.column, c.effect, c.param}}}, 1, 1));
        ASSERT_TRUE(player.loaded());
        player.tick();
        // Dereferences the voice without a check, so it relies on the note having claimed one on
        // the first tick.
        const Voice& v = *player.channel(0).voice;
        EXPECT_EQ(player.channel(0).pan, c.pan) << c.what;
        EXPECT_EQ(v.targetLeft, c.left) << c.what;
        EXPECT_EQ(v.targetRight, c.right) << c.what;
    }
}

TEST(EffectsPan, PanLeftModuleSoundsOnTheLeftChannel) {
    Cells cells = {{0, 0, {49, 1, 0, 0x8, 0x00}}};
    xmtest::XmModule m = playertest::toneModule(cells, 6, 1);
    m.instruments[0] = playertest::toneInstrument(2000, 1, 0, 2000);
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    // The first mixed block is discarded; only the second is measured.
    player.tickAndMix();
    const std::vector<float> out = player.tickAndMix();
    double left = 0, right = 0;
    // The mix is interleaved stereo: even indices are left, odd ones right.
    for (size_t i = 0; i < out.size(); i += 2) {
        left += std::abs(out[i]);
        right += std::abs(out[i + 1]);
    }
    EXPECT_GT(left, 1000.0);
    // An exact zero: with pan 0 no part of the sample may reach the right side.
    EXPECT_EQ(right, 0.0);
}

TEST(EffectsPan, PanSlide) {
    Cells cells = {{0, 0, {49, 1, 0, 25, 0x20}}, {1, 0, {0, 0, 0, 25, 0x00}}, {2, 0, {0, 0, 0, 25, 0x0F}}};
    TickPlayer player(playertest::toneModule(cells, 3, 1));
    ASSERT_TRUE(player.loaded());
    // At speed 3 each ticks(3) plays one row. Effect 25 with 0x20 moves pan 2 right on each of the
    // row's two later ticks, from 128 to 132. The 00 row repeats that, and 0x0F moves 15 left
    // twice.
    player.ticks(3);
    EXPECT_EQ(player.channel(0).pan, 128 + 4);
    player.ticks(3);
    EXPECT_EQ(player.channel(0).pan, 128 + 8) << "P00 keeps the memory";
    player.ticks(3);
    EXPECT_EQ(player.channel(0).pan, 128 + 8 - 30);
}

}  // namespace
