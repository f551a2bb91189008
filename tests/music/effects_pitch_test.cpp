// Pitch effects: arpeggio, portamentos and their memories, vibrato,
// finetune.

#include <gtest/gtest.h>

#include "music/periods.h"
#include "music/sequencer.h"
#include "player_fixture.h"

namespace {

using playertest::Cells;
using playertest::TickPlayer;

struct PitchTick {
    int32_t period, periodOffset;
    bool operator==(const PitchTick&) const = default;
};

std::vector<PitchTick> pitch(const Cells& cells, uint16_t speed, int ticks, uint16_t flags = 1) {
    xmtest::XmModule m = playertest::toneModule(cells, speed, 1);
    m.flags = flags;
    TickPlayer player(m);
    std::vector<PitchTick> out;
    if (!player.loaded()) return out;
    for (int i = 0; i < ticks; ++i) {
        player.tick();
        out.push_back({player.channel(0).period, player.channel(0).periodOffset});
    }
    return out;
}

std::vector<int32_t> offsets(const std::vector<PitchTick>& ticks) {
    std::vector<int32_t> out;
    for (const PitchTick& t : ticks) out.push_back(t.periodOffset);
    return out;
}

std::vector<int32_t> periods(const std::vector<PitchTick>& ticks) {
    std::vector<int32_t> out;
    for (const PitchTick& t : ticks) out.push_back(t.period);
    return out;
}

TEST(EffectsPitch, ArpeggioOffsetsByTick) {
    const Cells cells = {{0, 0, {49, 1, 0, 0x0, 0x37}}};
    EXPECT_EQ(offsets(pitch(cells, 6, 6)), (std::vector<int32_t>{0, 192, 448, 0, 192, 448}));
    // The Amiga table: the period difference of the notes, negative upwards.
    const int32_t up3 = amigaPeriod(48 + 3, 0) - amigaPeriod(48, 0);
    const int32_t up7 = amigaPeriod(48 + 7, 0) - amigaPeriod(48, 0);
    EXPECT_EQ(offsets(pitch(cells, 4, 4, 0)), (std::vector<int32_t>{0, up3, up7, 0}));
    EXPECT_LT(up3, 0);
}

TEST(EffectsPitch, PortamentoUpAndDownWithTheirMemories) {
    const Cells cells = {
        {0, 0, {49, 1, 0, 0x1, 0x10}},  // up 64 a later tick
        {1, 0, {0, 0, 0, 0x1, 0x00}},   // the memory
        {2, 0, {0, 0, 0, 0x2, 0x08}},   // down 32
        {3, 0, {0, 0, 0, 0xE, 0x12}},   // fine up 8, once
        {4, 0, {0, 0, 0, 0xE, 0x10}},   // its memory
        {5, 0, {0, 0, 0, 33, 0x13}},    // extra fine up 3
        {6, 0, {0, 0, 0, 33, 0x25}},    // extra fine down 5
    };
    // Two ticks a row: the slides act on the second, the fine ones on the first.
    const std::vector<int32_t> expected = {4608, 4544, 4544, 4480, 4480, 4512, 4504, 4504,
                                           4496, 4496, 4493, 4493, 4498, 4498, 4498};
    EXPECT_EQ(periods(pitch(cells, 2, 15)), expected);
}

TEST(EffectsPitch, PortamentoUpStopsAt56) {
    const Cells cells = {{0, 0, {96, 1, 0, 0x1, 0xFF}}};
    const std::vector<PitchTick> ticks = pitch(cells, 4, 4);
    EXPECT_EQ(ticks.back().period, 56);
}

TEST(EffectsPitch, TonePortamentoKeepsItsSpeedAndTarget) {
    const Cells cells = {
        {0, 0, {49, 1, 0, 0, 0}},         // period 4608
        {1, 0, {61, 0, 0, 0x3, 0x20}},    // towards 3840 at 128 a tick
        {2, 0, {0, 0, 0, 0x3, 0x00}},     // speed and target kept
        {3, 0, {37, 0, 0, 0x3, 0x00}},    // a new target, 5376, old speed
        {4, 0, {0, 0, 0xF4, 0, 0}},       // volume column porta: speed 4 x 16, 256 a tick
    };
    const std::vector<int32_t> expected = {4608, 4608, 4608, 4608, 4480, 4352, 4352, 4224,
                                           4096, 4096, 4224, 4352, 4352, 4608};
    EXPECT_EQ(periods(pitch(cells, 3, 14)), expected);
}

// A volume column Fx on a row with a note slides to the note as effect 3
// does: the period stays on the first tick, the sample does not restart and
// the note and instrument of the channel stay; the later ticks slide.
TEST(EffectsPitch, VolumeColumnTonePortamentoWithANoteSlidesLikeEffect3) {
    struct Case {
        const char* what;
        xmtest::XmCell porta;  // row 1: note 61 (period 3840), speed 16 (64 a tick)
    };
    const Case cases[] = {
        {"effect 3", {61, 2, 0, 0x3, 0x10}},
        {"volume column F1", {61, 2, 0xF1, 0, 0}},
        {"volume column F1 beside a volume slide", {61, 2, 0xF1, 0xA, 0x01}},
    };
    const std::vector<int32_t> expected = {4608, 4608, 4608, 4608, 4608, 4544, 4480, 4416};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xmtest::XmModule m = playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}, {1, 0, c.porta}}, 4, 1);
        m.instruments.push_back(playertest::toneInstrument(300));
        TickPlayer player(m);
        ASSERT_TRUE(player.loaded());
        std::vector<int32_t> got;
        for (int i = 0; i < 4; ++i) got.push_back((player.tick(), player.channel(0).period));
        const Voice* voice = player.channel(0).voice;
        for (int i = 0; i < 4; ++i) got.push_back((player.tick(), player.channel(0).period));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(player.channel(0).voice, voice) << "the sample restarted (moved to the partner voice)";
        EXPECT_EQ(player.channel(0).note, 48) << "the note stays that of row 0";
        EXPECT_EQ(player.channel(0).instrument, 0) << "so does the instrument";
        EXPECT_EQ(player.channel(0).notePeriod, 3840) << "the slide's target";
    }
}

TEST(EffectsPitch, TonePortamentoStopsAtTheTarget) {
    const Cells cells = {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {50, 0, 0, 0x3, 0xFF}}};
    const std::vector<PitchTick> ticks = pitch(cells, 3, 6);
    EXPECT_EQ(ticks[4].period, 4608 - 64);
    EXPECT_EQ(ticks[5].period, 4608 - 64);
}

TEST(EffectsPitch, VibratoSwingsAroundTheNote) {
    const Cells cells = {{0, 0, {49, 1, 0, 0x4, 0x88}}};
    const std::vector<int32_t> got = offsets(pitch(cells, 10, 10));
    // Speed 8 is an eighth of the 64-step sine a tick. At the top the sine of
    // the table's pi comes out just below 1 (255, not 256), so depth 8 gives
    // (255 x 8 >> 7) x 4 = 60 period units.
    const std::vector<int32_t> expected = {0, 0, -44, -60, -44, 0, 44, 60, 44, 0};
    EXPECT_EQ(got, expected);
    for (const PitchTick& t : pitch(cells, 10, 10)) EXPECT_EQ(t.period, 4608);
}

TEST(EffectsPitch, SetFinetuneChangesTheSampleForTheRestOfThePlay) {
    const Cells cells = {{0, 0, {49, 1, 0, 0xE, 0x58}}, {1, 0, {49, 1, 0, 0, 0}}};
    xmtest::XmModule m = playertest::toneModule(cells, 1, 1);
    TickPlayer player(m);
    ASSERT_TRUE(player.loaded());
    player.ticks(2);
    EXPECT_EQ(player.playback().finetunes.slots[0], 8);
    EXPECT_EQ(player.channel(0).period, 4608 - 4) << "the next note reads finetune 8";
    EXPECT_EQ(player.song().instruments[0].samples[0]->finetune, 0) << "the loaded song stays as the file gave it";
    resetPlayback(player.song());
    player.ticks(1);
    EXPECT_EQ(player.channel(0).period, 4608) << "a play from the start begins with the file's finetune";
}

}  // namespace
