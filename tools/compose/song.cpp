#include "tools/compose/song.h"

#include "tools/compose/pattern_writer.h"
#include "tools/compose/song_instruments.h"

namespace {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kSpeedTicksPerRow = 4;
constexpr int kBpm = 125;

enum Channel { kDrums, kBassChannel, kHarmony, kMelody };

// Chords for the chip stabs, rooted between E-3 and D-4 around middle C;
// the pad plays the same roots, the bass an octave or two lower.
constexpr Chord kAm{"A-3"_n, true};
constexpr Chord kF{"F-3"_n, false};
constexpr Chord kC{"C-4"_n, false};
constexpr Chord kG{"G-3"_n, false};
constexpr Chord kDm{"D-4"_n, true};
constexpr Chord kE{"E-3"_n, false};

constexpr std::string_view kGrooveA = drums("K.hhS.hK.KhhS.ho");
constexpr std::string_view kGrooveB = drums("K.hhS.h.KhhKS.hh");
constexpr std::string_view kFill = drums("K.hhS.hKSsSsrrrr");
constexpr std::string_view kBuildKicks = drums("K.h.K.h.K.h.K.h.");
constexpr std::string_view kBuildRoll = drums("S.S.S.S.SsSsrrrr");
constexpr std::string_view kIntroHats = drums("h...h...h...h.hh");
constexpr std::string_view kBreakHats = drums("h.......h.......");
constexpr std::string_view kBreakTurn = drums("h...h.hh");
constexpr std::string_view kFinaleTurn = drums("K.hhS.hK.KhhSsSs");
constexpr std::string_view kFinaleHit = drums("K.......o.......");

constexpr std::string_view kPumpingBass = bassLine("R.O.R.O.R.O.R.O.");
constexpr std::string_view kBouncingBass = bassLine("R.-RO-R.R.-RO-RF");
constexpr std::string_view kHalfBarBass = bassLine("R.-RO-R.");
constexpr std::string_view kHeldBass = bassLine("R...............");

constexpr std::string_view kStabRhythm = stabs("x..x..x...x..x..");
constexpr std::string_view kHalfBarStabs = stabs("x..x..x.");

constexpr std::string_view kFigureUp = figure("0123432101234321");
constexpr std::string_view kFigureTurn = figure("0213243201232124");

constexpr uint8_t kStabDecayPerTick = 2;
constexpr uint8_t kFigurePluck = volumeSlideDown(2);

// The pad glides between chords with tone portamento: one semitone a tick.
constexpr Voice kPadVoice{.instrument = kPad, .slideSpeed = 0x10};
constexpr Voice kLeadVoice{.instrument = kLead};
constexpr Voice kQuietLeadVoice{.instrument = kLead, .volumeByte = setVolume(30)};

// Two bars on the pad, the first struck or glided into.
void writePadBars(XmPattern& p, Chord first, Chord second, uint8_t firstStyle) {
    const Step steps[] = {{first.root, kRowsPerBar, firstStyle}, {second.root, kRowsPerBar, kSlide}};
    writeMelody(p, kHarmony, 0, kPadVoice, steps);
}

void writeGrooveBars(XmPattern& p, std::string_view firstDrums, std::string_view secondDrums, uint8_t firstRoot,
                     uint8_t secondRoot) {
    writeDrums(p, kDrums, 0, firstDrums);
    writeDrums(p, kDrums, kRowsPerBar, secondDrums);
    writeBass(p, kBassChannel, 0, firstRoot, kBouncingBass);
    writeBass(p, kBassChannel, kRowsPerBar, secondRoot, kBouncingBass);
}

void writeStabBars(XmPattern& p, Chord first, Chord second) {
    writeStabs(p, kHarmony, 0, first, kStabRhythm, kStabDecayPerTick);
    writeStabs(p, kHarmony, kRowsPerBar, second, kStabRhythm, kStabDecayPerTick);
}

// Intro: the pad swells in, a quiet chip figure fades up, hi-hats and a low
// bass note join in the second bar. The speed and BPM are set here because
// the finale slows down before the song starts over.
XmPattern introPattern() {
    XmPattern p(kRows, kChannels);
    writeEffect(p, kDrums, 0, kEffectSpeedOrBpm, kBpm);
    writeEffect(p, kBassChannel, 0, kEffectSpeedOrBpm, kSpeedTicksPerRow);
    writePadBars(p, kAm, kF, kPlain);
    writeFigure(p, kMelody, 0, up(kAm), kFigureUp, setVolume(12));
    writeFigure(p, kMelody, kRowsPerBar, up(kF), kFigureUp, setVolume(20));
    writeDrums(p, kDrums, kRowsPerBar, kIntroHats);
    writeBass(p, kBassChannel, kRowsPerBar, "F-2"_n, kHeldBass, setVolume(32));
    return p;
}

// Build: kicks on every beat, the bass starts pumping, and a snare roll
// grows into the main groove.
XmPattern buildPattern() {
    XmPattern p(kRows, kChannels);
    writeDrums(p, kDrums, 0, kBuildKicks);
    writeDrums(p, kDrums, kRowsPerBar, kBuildRoll, true);
    writeBass(p, kBassChannel, 0, "C-3"_n, kPumpingBass);
    writeBass(p, kBassChannel, kRowsPerBar, "G-2"_n, kPumpingBass);
    writePadBars(p, kC, kG, kSlide);
    writeFigure(p, kMelody, 0, up(kC), kFigureUp, setVolume(28));
    writeFigure(p, kMelody, kRowsPerBar, up(kG), kFigureTurn, setVolume(36));
    return p;
}

// Groove: full drums and bass under the pad, the chip figure plucked.
XmPattern groovePattern(Chord first, Chord second, uint8_t firstBass, uint8_t secondBass, std::string_view endDrums) {
    XmPattern p(kRows, kChannels);
    writeGrooveBars(p, kGrooveA, endDrums, firstBass, secondBass);
    writePadBars(p, first, second, kSlide);
    writeFigure(p, kMelody, 0, up(first), kFigureUp, kFigurePluck);
    writeFigure(p, kMelody, kRowsPerBar, up(second), kFigureTurn, kFigurePluck);
    return p;
}

// The theme, over Am F | C G, with arpeggio stabs for harmony.
XmPattern themePattern(bool secondHalf) {
    static constexpr Step kFirst[] = {
        {"A-4"_n, 6}, {"B-4"_n, 2}, {"C-5"_n, 4}, {"E-5"_n, 8}, {"D-5"_n, 4}, {"C-5"_n, 4}, {"B-4"_n, 4},
        {"A-4"_n, 12, kVibrato}, {"G-4"_n, 4}, {"A-4"_n, 8}, {"C-5"_n, 8},
    };
    static constexpr Step kSecond[] = {
        {"E-5"_n, 12, kVibrato}, {"D-5"_n, 2}, {"E-5"_n, 2}, {"C-5"_n, 8}, {"G-4"_n, 8},
        {"B-4"_n, 8}, {"C-5"_n, 4}, {"D-5"_n, 20, kSlide | kVibrato},
    };
    XmPattern p(kRows, kChannels);
    if (!secondHalf) {
        writeGrooveBars(p, kGrooveA, kGrooveB, "A-2"_n, "F-2"_n);
        writeStabBars(p, kAm, kF);
        writeMelody(p, kMelody, 0, kLeadVoice, kFirst);
    } else {
        writeGrooveBars(p, kGrooveA, kFill, "C-3"_n, "G-2"_n);
        writeStabBars(p, kC, kG);
        writeMelody(p, kMelody, 0, kLeadVoice, kSecond);
    }
    return p;
}

// The variation, higher, over Dm Am | F E: slides up to the top notes and
// a dominant E at the end that pulls back to A.
XmPattern variationPattern(bool secondHalf) {
    static constexpr Step kFirst[] = {
        {"F-5"_n, 4}, {"E-5"_n, 4}, {"D-5"_n, 4}, {"F-5"_n, 4}, {"A-5"_n, 16, kSlide | kVibrato},
        {"G-5"_n, 4}, {"F-5"_n, 4}, {"E-5"_n, 8}, {"C-5"_n, 4}, {"A-4"_n, 4}, {"C-5"_n, 8},
    };
    static constexpr Step kSecond[] = {
        {"A-4"_n, 4}, {"C-5"_n, 4}, {"F-5"_n, 8}, {"E-5"_n, 4}, {"F-5"_n, 4}, {"A-5"_n, 8},
        {"G#5"_n, 12, kVibrato}, {"F-5"_n, 4}, {"E-5"_n, 8}, {"D-5"_n, 4}, {"B-4"_n, 4},
    };
    XmPattern p(kRows, kChannels);
    if (!secondHalf) {
        writeGrooveBars(p, kGrooveB, kGrooveA, "D-3"_n, "A-2"_n);
        writeStabBars(p, kDm, kAm);
        writeMelody(p, kMelody, 0, kLeadVoice, kFirst);
    } else {
        writeGrooveBars(p, kGrooveA, kFill, "F-2"_n, "E-2"_n);
        writeStabBars(p, kF, kE);
        writeMelody(p, kMelody, 0, kLeadVoice, kSecond);
    }
    return p;
}

// Breakdown: no kick or snare, the pad and a quiet lead over F and G, cut
// short after a bar and a half by a pattern break into the theme.
XmPattern breakdownPattern() {
    static constexpr Step kLine[] = {
        {"C-5"_n, 16, kVibrato}, {"A-4"_n, 16, kVibrato}, {"B-4"_n, 8}, {"D-5"_n, 8, kSlide},
    };
    constexpr int kLastRow = kRowsPerBar + kRowsPerBar / 2 - 1;
    XmPattern p(kRows, kChannels);
    writeDrums(p, kDrums, 0, kBreakHats);
    writeDrums(p, kDrums, kRowsPerBar, kBreakTurn);
    writeEffect(p, kDrums, kLastRow, kEffectPatternBreak, 0);
    writeBass(p, kBassChannel, 0, "F-2"_n, kHeldBass, setVolume(40));
    writeBass(p, kBassChannel, kRowsPerBar, "G-2"_n, kHalfBarBass);
    const Step pad[] = {{kF.root, kRowsPerBar, kPlain}, {kG.root, kRowsPerBar / 2, kSlide}};
    writeMelody(p, kHarmony, 0, kPadVoice, pad);
    writeMelody(p, kMelody, 0, kQuietLeadVoice, kLine);
    return p;
}

// Finale: F and G in half a bar each, then a long A minor that fades away
// while the tempo slows down.
XmPattern finalePattern() {
    static constexpr Step kLine[] = {
        {"A-4"_n, 4}, {"C-5"_n, 4}, {"F-5"_n, 8}, {"D-5"_n, 4}, {"E-5"_n, 4}, {"G-5"_n, 8},
        {"A-5"_n, 32, kSlide | kVibrato},
    };
    // One a tick over the last sixteen rows takes away at least 48, the
    // bass's full volume, also where only three ticks of a row slide.
    constexpr int kFadeFromRow = 48;
    constexpr int kPadReleaseRow = 56;
    XmPattern p(kRows, kChannels);
    writeDrums(p, kDrums, 0, kFinaleTurn);
    writeDrums(p, kDrums, kRowsPerBar, kFinaleHit);
    writeBass(p, kBassChannel, 0, "F-2"_n, kHalfBarBass);
    writeBass(p, kBassChannel, kRowsPerBar / 2, "G-2"_n, kHalfBarBass);
    writeBass(p, kBassChannel, kRowsPerBar, "A-2"_n, kHeldBass);
    writeFade(p, kBassChannel, kFadeFromRow, kRows, 1);
    writeStabs(p, kHarmony, 0, kF, kHalfBarStabs, kStabDecayPerTick);
    writeStabs(p, kHarmony, kRowsPerBar / 2, kG, kHalfBarStabs, kStabDecayPerTick);
    const Step pad[] = {{kAm.root, kPadReleaseRow - kRowsPerBar, kPlain}, {kRest, kRows - kPadReleaseRow}};
    writeMelody(p, kHarmony, kRowsPerBar, kPadVoice, pad);
    writeMelody(p, kMelody, 0, kLeadVoice, kLine);
    writeFade(p, kMelody, kFadeFromRow, kRows, 1);
    // Ritardando: 112, 96, 80 BPM, then the last rows one tick longer.
    writeEffect(p, kDrums, 40, kEffectSpeedOrBpm, 112);
    writeEffect(p, kDrums, 48, kEffectSpeedOrBpm, 96);
    writeEffect(p, kDrums, 56, kEffectSpeedOrBpm, 80);
    writeEffect(p, kDrums, 60, kEffectSpeedOrBpm, kSpeedTicksPerRow + 1);
    return p;
}

}  // namespace

XmModule composeSong() {
    XmModule m;
    m.name = "vorn";
    m.channels = kChannels;
    m.linearFrequencies = true;
    m.tempo = kSpeedTicksPerRow;
    m.bpm = kBpm;
    m.restartPosition = 0;
    m.instruments = songInstruments({
        "......................",
        "  vorn intro system",
        "  music: vorn-compose",
        "  every sound made by",
        "  the program itself",
        "  4 ch, 10 pat, 12 pos",
        "......................",
    });
    m.patterns = {
        introPattern(),                                         // 0 intro
        buildPattern(),                                         // 1 build
        groovePattern(kAm, kF, "A-2"_n, "F-2"_n, kGrooveB),     // 2 groove
        groovePattern(kC, kG, "C-3"_n, "G-2"_n, kFill),         // 3 groove, fill
        themePattern(false),                                    // 4 theme
        themePattern(true),                                     // 5 theme, answer
        variationPattern(false),                                // 6 variation
        variationPattern(true),                                 // 7 variation, dominant
        breakdownPattern(),                                     // 8 breakdown
        finalePattern(),                                        // 9 finale
    };
    m.orders = {0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 5, 9};
    return m;
}
