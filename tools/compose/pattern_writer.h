#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/compose/xm_module.h"

// Musical shorthand that fills pattern cells: notes by name, chords, and
// rhythms written as text with one character per sixteenth note (two rows
// at the song's speed). Every text is checked when the program is compiled.

inline constexpr int kRowsPerSixteenth = 2;
inline constexpr int kRowsPerBar = 32;

// Effect numbers and volume column bytes.
inline constexpr uint8_t kEffectArpeggio = 0x0;
inline constexpr uint8_t kEffectTonePortamento = 0x3;
inline constexpr uint8_t kEffectVibrato = 0x4;
inline constexpr uint8_t kEffectPatternBreak = 0xD;
inline constexpr uint8_t kEffectSpeedOrBpm = 0xF;

constexpr uint8_t setVolume(int volume) { return static_cast<uint8_t>(0x10 + volume); }  // 0..64
constexpr uint8_t volumeSlideDown(int perTick) { return static_cast<uint8_t>(0x60 + perTick); }  // 1..15

namespace detail {
// Not constexpr: reaching it during constant evaluation stops the compile.
void invalidShorthand(const char* what);

consteval std::string_view checked(std::string_view text, std::string_view allowed, const char* what) {
    for (char c : text)
        if (allowed.find(c) == std::string_view::npos) invalidShorthand(what);
    return text;
}
}  // namespace detail

// "A-4", "C#5": XM note numbers, C-0 = 1, A-4 = 58 (440 Hz).
consteval uint8_t operator""_n(const char* text, size_t length) {
    constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (length != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') || text[2] < '0' ||
        text[2] > '7')
        detail::invalidShorthand("note name");
    const int semitone = kSemitoneOfLetter[text[0] - 'A'] + (text[1] == '#' ? 1 : 0);
    return static_cast<uint8_t>((text[2] - '0') * 12 + semitone + 1);
}

struct Chord {
    uint8_t root;
    bool minor;
    uint8_t arpeggio() const { return minor ? 0x37 : 0x47; }
    // Chord tone 0 root, 1 third, 2 fifth, 3 octave, 4 tenth.
    uint8_t tone(int index) const;
};

// The same chord an octave higher: broken chords sit above the stabs.
constexpr Chord up(Chord c) { return {static_cast<uint8_t>(c.root + 12), c.minor}; }

// Drums, one channel: K kick, S snare, s ghost snare, r two
// snare hits (thirty-second notes), h closed hi-hat, o open hi-hat that
// rings on through the silent sixteenths after it, '.' nothing.
consteval std::string_view drums(std::string_view text) { return detail::checked(text, "KSsrho.", "drum rhythm"); }
// Bass: R root, O octave up, F fifth, '-' key off, '.' the note goes on.
consteval std::string_view bassLine(std::string_view text) { return detail::checked(text, "ROF-.", "bass rhythm"); }
// Chord stabs: x a plucked arpeggio chord, '.' it goes on decaying.
consteval std::string_view stabs(std::string_view text) { return detail::checked(text, "x.", "stab rhythm"); }
// Broken chords: a digit names the chord tone (as Chord::tone), '.' holds.
consteval std::string_view figure(std::string_view text) { return detail::checked(text, "01234.", "chord figure"); }

void writeDrums(XmPattern& pattern, int channel, int startRow, std::string_view rhythm, bool snareCrescendo = false);
void writeBass(XmPattern& pattern, int channel, int startRow, uint8_t root, std::string_view rhythm,
               uint8_t volumeByte = 0);
void writeStabs(XmPattern& pattern, int channel, int startRow, Chord chord, std::string_view rhythm,
                uint8_t decayPerTick);
void writeFigure(XmPattern& pattern, int channel, int startRow, Chord chord, std::string_view rhythm,
                 uint8_t volumeByte);

// A line of single notes. A step with note 0 is a rest (key off).
enum StepStyle : uint8_t {
    kPlain = 0,
    kSlide = 1,    // glides from the previous note with tone portamento
    kVibrato = 2,  // vibrato from a few rows in to the end of the note
};

struct Step {
    uint8_t note;
    int rows;
    uint8_t style = kPlain;
};

inline constexpr uint8_t kRest = 0;

struct Voice {
    uint8_t instrument;
    uint8_t volumeByte = 0;  // on each struck note; 0 keeps the sample's volume
    uint8_t slideSpeed = 0x0A;
    int slideRows = 3;
    uint8_t vibrato = 0x53;  // speed 5, depth 3
    int vibratoDelayRows = 4;
};

void writeMelody(XmPattern& pattern, int channel, int startRow, const Voice& voice, std::span<const Step> steps);

void writeEffect(XmPattern& pattern, int channel, int row, uint8_t effect, uint8_t parameter);

// A volume slide down on every row from `fromRow` up to `endRow`.
void writeFade(XmPattern& pattern, int channel, int fromRow, int endRow, int perTick);
