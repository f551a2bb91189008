// The sequencer: periods and frequencies, envelopes, note and instrument
// handling on a row's first tick, the order list, and what reaches the voice.

#include <gtest/gtest.h>

#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/periods.h"
#include "music/sequencer.h"
#include "player_fixture.h"

namespace {

using playertest::Cells;
using playertest::TickPlayer;
using playertest::toneModule;
using xmtest::XmCell;

TEST(SequencerPeriods, LinearAndAmigaTables) {
    // The expected values fit 7680 minus 64 per note minus half the finetune, truncated toward
    // zero: note 48 gives 7680 - 3072 = 4608, and a finetune of -15 adds 7, not 8.
    EXPECT_EQ(linearPeriod(48, 0), 4608);
    EXPECT_EQ(linearPeriod(60, -16), 3848);  // 7680 - 3840 + 8
    EXPECT_EQ(linearPeriod(60, 15), 3833);   // 15 / 2 truncates to 7
    EXPECT_EQ(linearPeriod(60, -15), 3847);
    struct Case {
        int32_t note, finetune, period;
    };
    // Each twelve notes halve the period (3424, 1712 and 856 for notes 36, 48 and 60). A positive
    // finetune shortens the period and a negative one lengthens it. The last two rows pin the
    // table's lowest and highest notes.
    const Case amiga[] = {{48, 0, 1712}, {60, 0, 856}, {36, 0, 3424}, {48, 127, 1616},
                          {48, -128, 1813}, {0, -50, 27992}, {95, 64, 110}};
    for (const Case& c : amiga) EXPECT_EQ(amigaPeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
}

TEST(SequencerPeriods, FrequencyTablesTakeTheOffsetWithOppositeSigns) {
    Song linear;
    linear.flags = 1;
    Song amiga;
    amiga.flags = 0;
    // Linear song: period 4608 (note 48) is 8363 Hz and 3848 roughly doubles it. An offset of 768
    // is an octave because it is taken off the period, giving 3840 and exactly 2 x 8363.
    EXPECT_EQ(frequencyOf(linear, 4608, 0), 8363);
    EXPECT_EQ(frequencyOf(linear, 3848, 0), 16605);
    EXPECT_EQ(frequencyOf(linear, 4608, 768), 16726) << "an octave up";
    // Amiga song: the offset is added instead, so 1712 + 1712 = 3424 gives 14317056 / 3424,
    // truncated to 4181.
    EXPECT_EQ(frequencyOf(amiga, 1712, 0), 8362);  // 14317056 / 1712, truncated
    EXPECT_EQ(frequencyOf(amiga, 1712, 1712), 4181) << "a positive offset lowers an Amiga pitch";
    // A period and offset that sum to 0 must give 0 Hz rather than dividing by the summed period.
    EXPECT_EQ(frequencyOf(amiga, 5, -5), 0) << "no division by zero";
    EXPECT_EQ(frequencyOf(linear, -200000, 0), INT32_MAX) << "a runaway slide saturates";
}

TEST(SequencerAutoVibrato, WaveformsDepthAndSweep) {
    struct Case {
        uint8_t type, depth, sweep;
        int32_t position, ticks, offset;
    };
    // position is the point in the 256-step waveform cycle and ticks is how far the sweep has got.
    // Types 2 and 3 are opposite ramps: at position 64, type 3 gives (128 - 64) / 2 and type 2
    // gives (128 - 192) / 2.
    const Case cases[] = {
        {0, 0, 0, 64, 0, 0},      // depth 0: no change, as in the embedded song
        {0, 16, 0, 64, 0, 15},    // sine top: sin comes out just below 1, 63 x 16 / 64
        {1, 8, 0, 10, 0, 8},      // square, first half
        {1, 8, 0, 200, 0, -8},
        {2, 64, 0, 64, 0, -32},   // (128 - 192) / 2
        {3, 64, 0, 64, 0, 32},    // (128 - 64) / 2
        {2, 64, 0, 129, 0, 63},   // (128 - 1) / 2
        {2, 64, 0, 127, 0, -64},  // (128 - 255) / 2: the halving rounds down
        {1, 8, 4, 10, 2, 4},      // half way through the sweep
        {7, 64, 0, 10, 0, 0},     // no waveform beyond 3
    };
    // A fresh channel and instrument for each case, so only the one applyAutoVibrato call shapes
    // the outcome.
    for (const Case& c : cases) {
        Channel channel{};
        channel.autoVibrato.position = c.position;
        channel.autoVibrato.ticks = c.ticks;
        Instrument instrument;
        instrument.autoVibratoType = c.type;
        instrument.autoVibratoDepth = c.depth;
        instrument.autoVibratoSweep = c.sweep;
        instrument.autoVibratoRate = 100;
        applyAutoVibrato(channel, instrument);
        EXPECT_EQ(channel.periodOffset, c.offset) << "type " << int(c.type) << " at " << c.position;
        // The frequency update flag is raised even when depth 0 leaves the offset at 0.
        EXPECT_EQ(channel.updateFlags & kUpdateFrequency, kUpdateFrequency);
        // With sweep 0 the tick count stays 0, because min(ticks + 1, 0) is 0. Otherwise it counts
        // up to the sweep and holds there; sweep 4 from ticks 2 gives 3.
        EXPECT_EQ(channel.autoVibrato.ticks, std::min<int32_t>(c.ticks + 1, c.sweep));
        // The rate (100 here) steps the position once per call, wrapping at 256, so 200 goes to
        // 44.
        EXPECT_EQ(channel.autoVibrato.position, (c.position + 100) % 256);
    }
}

TEST(SequencerVoice, VolumeAndPanReachTheVoice) {
    configureOutput(44100);
    Song song;
    song.flags = 1;
    Playback position;
    position.globalVolume = 64;
    struct Case {
        int32_t envelope, volume, fadeout, pan, panEnvelope, voiceVolume, voicePan;
    };
    // Voice volume scales with envelope, channel volume and fadeout together: halving one halves
    // it (63), and halving two quarters it (31). For pan, the panning envelope's distance from 32
    // is scaled by room to the edge: 4 a step at pan 128, 2 at pan 64, 1 at pan 200.
    const Case cases[] = {
        {64, 64, 65536, 128, 32, 127, 128},   // everything full: 2^34 -> 127
        {64, 32, 65536, 128, 32, 63, 128},
        {32, 64, 32768, 128, 32, 31, 128},
        {64, 64, 65536, 128, 64, 127, 255},   // 128 + 32 x 4 = 256, clamped
        {64, 64, 65536, 64, 0, 127, 0},       // 64 - 32 x 2
        {64, 64, 65536, 200, 48, 127, 200 + 16 * 1},
    };
    for (const Case& c : cases) {
        resetVoices();
        Channel channel{};
        channel.voice = &mixer.voices[0];
        channel.volumeEnvelope.value = c.envelope;
        channel.volume = c.volume;
        channel.fadeoutVolume = c.fadeout;
        channel.pan = c.pan;
        channel.panningEnvelope.value = c.panEnvelope;
        // Period 4608 on a linear song is 8363 Hz. Below the output rate, so stepInteger stays 0
        // and the step is all fraction, about 8363 / 44100 of 2^32.
        channel.period = 4608;
        channel.updateFlags = kUpdateVolume | kUpdatePan | kUpdateFrequency;
        updateVoice(channel, emptySample, song, position);
        EXPECT_EQ(mixer.voices[0].volume, c.voiceVolume);
        EXPECT_EQ(mixer.voices[0].pan, c.voicePan);
        EXPECT_EQ(mixer.voices[0].stepFraction, 814485521u) << "8363 Hz";
    }
}

TEST(SequencerEnvelope, SegmentsAdvanceOnePointPerTick) {
    xmtest::XmModule module = toneModule({{0, 0, {49, 1, 0, 0, 0}}}, 8, 1);
    // One segment rising 16 over 4 ticks, 4 a tick. After the last point the value holds at 64 and
    // the envelope is marked ended.
    module.instruments[0].volumeEnvelope.points = {{0, 48}, {4, 64}};
    module.instruments[0].volumeEnvelope.type = 1;
    TickPlayer player(module);
    ASSERT_TRUE(player.loaded());
    const int32_t expected[] = {48, 52, 56, 60, 64, 64, 64};
    for (int32_t value : expected) {
        const int32_t tick = player.tick();
        EXPECT_EQ(player.channel(0).volumeEnvelope.value, value) << "tick " << tick;
    }
    EXPECT_TRUE(player.channel(0).volumeEnvelope.ended);
}

TEST(SequencerEnvelope, SustainHoldsUntilKeyOffThenFadeoutRuns) {
    Cells cells = {{0, 0, {49, 1, 0, 0, 0}}, {2, 0, {97, 0, 0, 0, 0}}};
    xmtest::XmModule module = toneModule(cells, 3, 1);
    auto& instrument = module.instruments[0];
    instrument.volumeEnvelope.points = {{0, 64}, {2, 32}, {10, 0}};
    // Type bit 1 turns the envelope on and bit 2 turns sustain on; sustain holds at point 1 (x 2,
    // value 32) while the key is down.
    instrument.volumeEnvelope.type = 1 | 2;
    instrument.volumeEnvelope.sustain = 1;
    instrument.fadeout = 4096;  // doubled by the loader: 8192 a tick
    TickPlayer player(module);
    ASSERT_TRUE(player.loaded());
    // Speed 3 puts the key off on row 2 at song tick 6, so six ticks stay on rows 0 and 1 with the
    // key down.
    player.ticks(6);
    EXPECT_EQ(player.channel(0).volumeEnvelope.value, 32) << "waiting at the sustain point";
    EXPECT_EQ(player.channel(0).fadeoutVolume, 65536);
    player.ticks(1);  // row 2: key off
    EXPECT_TRUE(player.channel(0).keyOff);
    EXPECT_EQ(player.channel(0).fadeoutVolume, 65536 - 8192);
    // The segment from x 2 to x 10 falls 32 over 8 ticks, 4 a tick. Fadeout takes 8192 on the
    // key-off tick and on each tick after it, so three ticks leave 65536 - 24576.
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volumeEnvelope.value, 24) << "past the sustain point: 32 - 4 a tick";
    EXPECT_EQ(player.channel(0).fadeoutVolume, 65536 - 3 * 8192);
}

// An instrument restart sets the envelope back to its first point but keeps
// the accumulator: until the tick reaches the first point's x the value is
// what the previous note's last segment left there, not 0 and not 64.
TEST(SequencerEnvelope, RestartKeepsTheAccumulatorUntilTheFirstPoint) {
    struct Case {
        const char* what;
        xmtest::XmCell restart;  // on row 3, speed 4: song tick 12
        std::vector<int32_t> values;  // ticks 12..16
    };
    const Case cases[] = {
        {"note and instrument", {49, 1, 0, 0, 0}, {52, 52, 52, 16, 28}},
        {"instrument alone", {0, 1, 0, 0, 0}, {52, 52, 52, 16, 28}},
        {"note and instrument with tone portamento", {61, 1, 0, 3, 0}, {52, 52, 52, 16, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xmtest::XmModule module = toneModule({{0, 0, {49, 1, 0, 0, 0}}, {3, 0, c.restart}}, 4, 1);
        // 16 at tick 3, 12 a tick up to 52, then the last point (64) ends it
        // with the accumulator at 52.
        module.instruments[0].volumeEnvelope.points = {{3, 16}, {7, 64}};
        module.instruments[0].volumeEnvelope.type = 1;
        TickPlayer player(module);
        ASSERT_TRUE(player.loaded());
        // Before the first point's x (3), the fresh accumulator reads 0. From 16 it climbs 48 over
        // 4 ticks, 12 a tick.
        const int32_t firstNote[] = {0, 0, 0, 16, 28, 40, 52, 64};
        for (int32_t value : firstNote) {
            const int32_t tick = player.tick();
            EXPECT_EQ(player.channel(0).volumeEnvelope.value, value) << "first note, tick " << tick;
        }
        // Ticks 8 to 11 finish row 2, so the next tick is row 3's first, where the restart cell
        // sits.
        player.ticks(4);
        for (int32_t value : c.values) {
            const int32_t tick = player.tick();
            EXPECT_EQ(player.channel(0).volumeEnvelope.value, value) << "restart, tick " << tick;
        }
    }
}

// Files may hold envelope points whose x goes down or repeats. A point at
// or behind the envelope's tick is reached on the next tick; such a segment
// has no slope. The envelope goes on through its points (or its loop) and
// ends, where a point waiting for a tick already gone by would hold it
// forever with its tick counting up without end.
TEST(SequencerEnvelope, PointsWhoseXGoesDownOrRepeatsAreReachedOnTheNextTick) {
    struct Case {
        const char* name;
        xmtest::XmEnvelope envelope;
        std::vector<int32_t> values;  // from the note's first tick on
        bool ended;
    };
    const Case cases[] = {
        {"x goes down", {.points = {{0, 0}, {4, 64}, {2, 32}, {6, 0}}, .type = 1}, {0, 16, 32, 48, 64, 32, 0, 0}, true},
        // 64 - 32/3 a tick, truncated: 53, 42.
        {"x repeats", {.points = {{0, 64}, {3, 32}, {3, 0}, {5, 64}}, .type = 1}, {64, 53, 42, 32, 0, 64, 64}, true},
        {"every x 0", {.points = {{0, 64}, {0, 0}, {0, 32}}, .type = 1}, {64, 0, 32, 32}, true},
        {"x goes down inside a loop",
         {.points = {{0, 0}, {4, 64}, {2, 32}}, .loopStart = 0, .loopEnd = 2, .type = 1 | 4},
         {0, 16, 32, 48, 64, 0, 16, 32, 48, 64, 0},
         false},
        {"x goes down onto the sustain point",
         {.points = {{0, 0}, {4, 64}, {2, 32}, {9, 0}}, .sustain = 2, .type = 1 | 2},
         {0, 16, 32, 48, 64, 32, 32, 32},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Speed 31 keeps every checked tick on row 0, so i counts ticks from the note's start with
        // nothing else played.
        xmtest::XmModule module = toneModule({{0, 0, {49, 1, 0, 0, 0}}}, 31, 1);
        module.instruments[0].volumeEnvelope = c.envelope;
        TickPlayer player(module);
        ASSERT_TRUE(player.loaded());
        for (size_t i = 0; i < c.values.size(); ++i) {
            player.tick();
            EXPECT_EQ(player.channel(0).volumeEnvelope.value, c.values[i]) << "tick " << i;
        }
        // The loop case keeps cycling and the sustain case holds at point 2 with the key down, so
        // neither ends.
        EXPECT_EQ(bool(player.channel(0).volumeEnvelope.ended), c.ended);
    }
}

TEST(SequencerEnvelope, EnvelopesWithXGoingDownStayBoundedForever) {
    // One note, then a pattern without notes played over and over: the
    // envelopes run on undisturbed for a hundred thousand ticks.
    xmtest::XmModule module = toneModule({{0, 0, {49, 1, 0, 0, 0}}}, 31, 1);
    // Pattern 1 is empty and order position 1 is the restart, so after the first note the song
    // loops over pattern 1 and never retriggers the envelopes.
    module.patterns.push_back(xmtest::XmPattern{});
    module.orders = {0, 1};
    module.restartPosition = 1;
    auto& instrument = module.instruments[0];
    // Sustain sits on point 4 and the key never goes off. The loop covers points 1 to 3, whose x
    // jumps 65535, 1, 30000, so every pass meets an x behind the tick.
    instrument.volumeEnvelope = {.points = {{0, 0}, {65535, 64}, {1, 64}, {30000, 0}, {2, 40}}, .sustain = 4,
                                 .loopStart = 1, .loopEnd = 3, .type = 1 | 2 | 4};
    instrument.panningEnvelope = {.points = {{0, 0}, {900, 64}, {100, 0}, {50, 64}}, .type = 1};
    TickPlayer player(module);
    ASSERT_TRUE(player.loaded());
    constexpr int32_t kLatestTick = 65535 + 12;  // the largest x, then one tick per point
    for (int i = 0; i < 100000; ++i) {
        player.tick();
        const Channel& channel = player.channel(0);
        ASSERT_LE(channel.volumeEnvelope.tick, kLatestTick) << "tick " << i;
        ASSERT_LE(channel.panningEnvelope.tick, kLatestTick) << "tick " << i;
        ASSERT_GE(channel.volumeEnvelope.value, 0);
        ASSERT_LE(channel.volumeEnvelope.value, 64);
        ASSERT_GE(channel.panningEnvelope.value, 0);
        ASSERT_LE(channel.panningEnvelope.value, 64);
    }
    EXPECT_TRUE(player.channel(0).panningEnvelope.ended) << "past its last point";
}

TEST(SequencerNotes, KeyOffWithoutEnvelopeSilencesAtOnce) {
    for (uint8_t keyOff : {uint8_t(97), uint8_t(0)}) {
        // The instrument has no volume envelope. Row 1 sends either note 97 or effect 20 (K), and
        // both variants must end in silence.
        Cells cells = {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {keyOff, 0, 0, keyOff ? uint8_t(0) : uint8_t(20), 5}}};
        TickPlayer player(toneModule(cells, 2, 1));
        ASSERT_TRUE(player.loaded());
        // Speed 2: ticks 0 and 1 are row 0 at full volume, and tick 2 is row 1's first, where the
        // key off takes hold.
        player.ticks(2);
        EXPECT_EQ(mixer.voices[0].volume, 127);
        player.ticks(1);
        EXPECT_EQ(player.channel(0).volumeEnvelope.value, 0) << (keyOff ? "note 97" : "effect K");
        EXPECT_EQ(player.channel(0).voice->volume, 0);
    }
}

TEST(SequencerNotes, TonePortamentoNoteOnlySetsTheTarget) {
    Cells cells = {
        {0, 0, {49, 1, 0, 0, 0}},
        {1, 0, {61, 2, 0, 3, 0x10}},  // another note and instrument, with tone portamento
    };
    xmtest::XmModule module = toneModule(cells, 2, 1);
    module.instruments.push_back(playertest::toneInstrument(100));
    TickPlayer player(module);
    ASSERT_TRUE(player.loaded());
    player.ticks(2);
    const Voice* voice = player.channel(0).voice;
    player.ticks(1);
    const Channel& c = player.channel(0);
    // Cell notes count from 1, so 49 is stored as 48. The period stays at note 48's 4608, while
    // notePeriod takes note 61's 7680 - 60 x 64 = 3840 as the slide target. The instrument number
    // does not change either.
    EXPECT_EQ(c.note, 48);
    EXPECT_EQ(c.instrument, 0);
    EXPECT_EQ(c.period, 4608);
    EXPECT_EQ(c.notePeriod, 3840);
    EXPECT_EQ(c.voice, voice) << "the sample is not restarted";
    player.ticks(1);
    // Effect 3 with parameter 0x10 slides 16 x 4 period units a tick toward the target; the target
    // is lower, so the period falls.
    EXPECT_EQ(player.channel(0).period, 4608 - 64) << "slides 16 x 4 a tick";
}

TEST(SequencerNotes, InstrumentWithoutNoteResetsWithoutRestarting) {
    Cells cells = {
        {0, 0, {49, 1, 0x20, 0x8, 0x10}},  // volume 16, pan 16
        {1, 0, {0, 1, 0, 0, 0}},
    };
    TickPlayer player(toneModule(cells, 2, 1));
    ASSERT_TRUE(player.loaded());
    player.ticks(2);
    EXPECT_EQ(player.channel(0).volume, 16);
    EXPECT_EQ(player.channel(0).pan, 16);
    const Voice* voice = player.channel(0).voice;
    const uint32_t position = voice->position;
    // No mixing runs between these ticks, so the voice position would only change if row 1
    // restarted the sample.
    player.ticks(1);
    EXPECT_EQ(player.channel(0).volume, 64) << "the sample's volume";
    EXPECT_EQ(player.channel(0).pan, 128) << "the sample's pan";
    EXPECT_EQ(player.channel(0).fadeoutVolume, 65536);
    EXPECT_EQ(player.channel(0).voice, voice);
    EXPECT_EQ(voice->position, position);
}

TEST(SequencerNotes, NotesBeyondTheKeymapCountAsNoNote) {
    // Note 120 lies beyond the keymap, so row 1 is treated as having no note. The instrument
    // number alone then leaves note and period as row 0 set them.
    Cells cells = {{0, 0, {49, 1, 0, 0, 0}}, {1, 0, {120, 1, 0, 0, 0}}};
    TickPlayer player(toneModule(cells, 1, 1));
    ASSERT_TRUE(player.loaded());
    player.ticks(2);
    EXPECT_EQ(player.channel(0).note, 48);
    EXPECT_EQ(player.channel(0).period, 4608);
}

TEST(SequencerOrders, TheSongGoesOnAtTheRestartPosition) {
    // Speed 1 makes every tick a row start. Patterns of 2 and 3 rows in order list 0, 1, 0 give
    // seven row starts per pass.
    xmtest::XmModule module = toneModule({}, 1, 1);
    module.patterns = {xmtest::XmPattern{}, xmtest::XmPattern{}};
    module.patterns[0].rows = 2;
    module.patterns[1].rows = 3;
    module.orders = {0, 1, 0};
    module.restartPosition = 1;
    TickPlayer player(module);
    ASSERT_TRUE(player.loaded());
    // After order position 2 the song jumps back to restart position 1, not 0, so pattern 0's
    // first appearance is never heard again.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    EXPECT_EQ(player.rowStarts(11), expected);
}

TEST(SequencerOrders, RowsLastSpeedPlusPatternDelayTicks) {
    Cells cells = {{0, 0, {0, 0, 0, 0xE, 0xE2}}};  // EE2: two more rows' worth of ticks
    TickPlayer player(toneModule(cells, 3, 1));
    ASSERT_TRUE(player.loaded());
    // Pattern delay 2 at speed 3 makes row 0 last nine ticks, so twelve ticks cover row 0 and
    // three ticks of row 1, and exactly two rows start.
    const std::vector<std::pair<int32_t, int32_t>> rows = player.rowStarts(12);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}};
    EXPECT_EQ(rows, expected) << "row 0 lasts 3 + 6 ticks";
}

}  // namespace
