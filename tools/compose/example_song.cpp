#include "tools/compose/example_song.h"

#include "tools/compose/pattern_writer.h"
#include "tools/compose/song_instruments.h"

namespace {

constexpr int kChannels = 4;
constexpr int kRows = 64;
// Speed 4 as in the intro's song, so that the writer's hi-hat and fade
// slides still close in every player; the faster BPM gives rows of 56 ms,
// 135 beats a minute.
constexpr int kSpeedTicksPerRow = 4;
constexpr int kBpm = 180;

enum Channel { kDrums, kBassChannel, kHarmony, kMelody };

constexpr Chord kD{"D-4"_n, false};
constexpr Chord kA{"A-3"_n, false};
constexpr Chord kBm{"B-3"_n, true};
constexpr Chord kG{"G-3"_n, false};
constexpr Chord kEm{"E-3"_n, true};

constexpr std::string_view kDrive = drums("K.hhS.hhK.hhS.ho");
constexpr std::string_view kDriveTurn = drums("K.hhS.hKK.hhS.hh");
constexpr std::string_view kFill = drums("K.hhS.hhSsSsrrrr");
constexpr std::string_view kFourKicks = drums("K.h.K.h.K.h.K.hh");
constexpr std::string_view kRoll = drums("K.S.K.S.SsSsrrrr");
constexpr std::string_view kCountIn = drums("h.h.h.h.h.h.h.hh");
constexpr std::string_view kLastHit = drums("K.......o.......");

constexpr std::string_view kSkippingBass = bassLine("R..RO.R.R..RO.FO");
constexpr std::string_view kHeldBass = bassLine("R...............");

constexpr std::string_view kOffbeatStabs = stabs("..x...x...x...x.");
constexpr std::string_view kFigure = figure("0124210201242102");

constexpr uint8_t kStabDecayPerTick = 3;
constexpr uint8_t kFigurePluck = volumeSlideDown(3);

constexpr Voice kPadVoice{.instrument = kPad, .volumeByte = setVolume(36), .slideSpeed = 0x10};
constexpr Voice kLeadVoice{.instrument = kLead, .vibrato = 0x62, .vibratoDelayRows = 6};

// Two bars of groove: drums and bass under offbeat chip stabs.
void writeGroove(XmPattern& p, Chord first, Chord second, uint8_t firstBass, uint8_t secondBass,
                 std::string_view endDrums) {
    writeDrums(p, kDrums, 0, kDrive);
    writeDrums(p, kDrums, kRowsPerBar, endDrums);
    writeBass(p, kBassChannel, 0, firstBass, kSkippingBass);
    writeBass(p, kBassChannel, kRowsPerBar, secondBass, kSkippingBass);
    writeStabs(p, kHarmony, 0, first, kOffbeatStabs, kStabDecayPerTick);
    writeStabs(p, kHarmony, kRowsPerBar, second, kOffbeatStabs, kStabDecayPerTick);
}

// Count-in: hi-hats, the pad on D and A, the chip figure rising; the bass
// comes in for the second bar. Speed and BPM are set here, where the song
// starts over.
XmPattern introPattern() {
    XmPattern p(kRows, kChannels);
    writeEffect(p, kDrums, 0, kEffectSpeedOrBpm, kBpm);
    writeEffect(p, kBassChannel, 0, kEffectSpeedOrBpm, kSpeedTicksPerRow);
    writeDrums(p, kDrums, 0, kCountIn);
    writeDrums(p, kDrums, kRowsPerBar, kCountIn);
    const Step pad[] = {{kD.root, kRowsPerBar}, {kA.root, kRowsPerBar, kSlide}};
    writeMelody(p, kHarmony, 0, kPadVoice, pad);
    writeFigure(p, kMelody, 0, up(kD), kFigure, setVolume(16));
    writeFigure(p, kMelody, kRowsPerBar, up(kA), kFigure, setVolume(28));
    writeBass(p, kBassChannel, kRowsPerBar, "A-2"_n, kSkippingBass);
    return p;
}

// Build: four kicks to a bar, then a snare roll into the theme; the chip
// figure plucked over B minor and G.
XmPattern buildPattern() {
    XmPattern p(kRows, kChannels);
    writeDrums(p, kDrums, 0, kFourKicks);
    writeDrums(p, kDrums, kRowsPerBar, kRoll, true);
    writeBass(p, kBassChannel, 0, "B-2"_n, kSkippingBass);
    writeBass(p, kBassChannel, kRowsPerBar, "G-2"_n, kSkippingBass);
    writeStabs(p, kHarmony, 0, kBm, kOffbeatStabs, kStabDecayPerTick);
    writeStabs(p, kHarmony, kRowsPerBar, kG, kOffbeatStabs, kStabDecayPerTick);
    writeFigure(p, kMelody, 0, up(kBm), kFigure, kFigurePluck);
    writeFigure(p, kMelody, kRowsPerBar, up(kG), kFigure, kFigurePluck);
    return p;
}

// The theme over D A | Bm G.
XmPattern themePattern(bool answer) {
    static constexpr Step kCall[] = {
        {"F#5"_n, 4}, {"E-5"_n, 4}, {"D-5"_n, 4}, {"E-5"_n, 4}, {"F#5"_n, 8}, {"A-5"_n, 8},
        {"E-5"_n, 12, kVibrato}, {"C#5"_n, 4}, {"E-5"_n, 8}, {"A-4"_n, 8},
    };
    static constexpr Step kAnswer[] = {
        {"D-5"_n, 4}, {"F#5"_n, 4}, {"D-5"_n, 4}, {"C#5"_n, 4}, {"B-4"_n, 4}, {"C#5"_n, 4}, {"D-5"_n, 8},
        {"G-5"_n, 12, kVibrato}, {"F#5"_n, 4}, {"E-5"_n, 8}, {"D-5"_n, 8},
    };
    XmPattern p(kRows, kChannels);
    if (!answer) {
        writeGroove(p, kD, kA, "D-3"_n, "A-2"_n, kDriveTurn);
        writeMelody(p, kMelody, 0, kLeadVoice, kCall);
    } else {
        writeGroove(p, kBm, kG, "B-2"_n, "G-2"_n, kFill);
        writeMelody(p, kMelody, 0, kLeadVoice, kAnswer);
    }
    return p;
}

// The bridge, higher, over G A | Em A: a slide up to A, and the dominant
// that leads back into the theme.
XmPattern bridgePattern(bool second) {
    static constexpr Step kFirst[] = {
        {"G-5"_n, 8}, {"F#5"_n, 4}, {"G-5"_n, 4}, {"A-5"_n, 16, kSlide | kVibrato},
        {"E-5"_n, 4}, {"F#5"_n, 4}, {"G-5"_n, 4}, {"E-5"_n, 4}, {"C#5"_n, 8}, {"A-4"_n, 8},
    };
    static constexpr Step kSecond[] = {
        {"B-4"_n, 4}, {"E-5"_n, 4}, {"G-5"_n, 8}, {"F#5"_n, 4}, {"E-5"_n, 4}, {"D-5"_n, 8},
        {"C#5"_n, 8}, {"E-5"_n, 8}, {"A-5"_n, 16, kVibrato},
    };
    XmPattern p(kRows, kChannels);
    if (!second) {
        writeGroove(p, kG, kA, "G-2"_n, "A-2"_n, kDriveTurn);
        writeMelody(p, kMelody, 0, kLeadVoice, kFirst);
    } else {
        writeGroove(p, kEm, kA, "E-2"_n, "A-2"_n, kFill);
        writeMelody(p, kMelody, 0, kLeadVoice, kSecond);
    }
    return p;
}

// Ending: a bar of D with the lead held on D, a last hit, and everything
// fades out before the song starts over.
XmPattern endingPattern() {
    static constexpr Step kLine[] = {{"A-4"_n, 4}, {"D-5"_n, 4}, {"F#5"_n, 8}, {"D-5"_n, 48, kVibrato}};
    constexpr int kFadeFromRow = 40;
    constexpr int kPadReleaseRow = 48;
    XmPattern p(kRows, kChannels);
    writeDrums(p, kDrums, 0, kFourKicks);
    writeDrums(p, kDrums, kRowsPerBar, kLastHit);
    writeBass(p, kBassChannel, 0, "D-3"_n, kSkippingBass);
    writeBass(p, kBassChannel, kRowsPerBar, "D-2"_n, kHeldBass);
    writeFade(p, kBassChannel, kFadeFromRow, kRows, 1);
    const Step pad[] = {{kD.root, kPadReleaseRow}, {kRest, kRows - kPadReleaseRow}};
    writeMelody(p, kHarmony, 0, kPadVoice, pad);
    writeMelody(p, kMelody, 0, kLeadVoice, kLine);
    writeFade(p, kMelody, kFadeFromRow, kRows, 1);
    return p;
}

}  // namespace

XmModule composeExampleSong() {
    XmModule m;
    m.name = "vorn example";
    m.channels = kChannels;
    m.linearFrequencies = true;
    m.tempo = kSpeedTicksPerRow;
    m.bpm = kBpm;
    m.restartPosition = 0;
    m.instruments = songInstruments({
        "......................",
        "  vorn example song",
        "  music: vorn-compose",
        "  4 ch, 7 pat, 9 pos",
        "......................",
    });
    m.patterns = {
        introPattern(),        // 0 count-in
        buildPattern(),        // 1 build
        themePattern(false),   // 2 theme
        themePattern(true),    // 3 theme, answer
        bridgePattern(false),  // 4 bridge
        bridgePattern(true),   // 5 bridge, to the dominant
        endingPattern(),       // 6 ending
    };
    m.orders = {0, 1, 2, 3, 4, 5, 2, 3, 6};
    return m;
}
