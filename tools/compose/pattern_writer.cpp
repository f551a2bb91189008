#include "tools/compose/pattern_writer.h"

#include <algorithm>

#include "tools/compose/song_instruments.h"

namespace {

// The drums are made to sound at their own rate on this note.
constexpr uint8_t kDrumNote = "C-4"_n;

constexpr int kGhostSnareVolume = 24;
constexpr int kRollVolume = 40;
constexpr int kCrescendoFromVolume = 16;
// The hi-hat's volume of 40 must reach 0 also in players that slide only on
// the three later ticks of a row (FastTracker 2 and its followers): 15 a
// tick closes the hat within its row everywhere, and the open hat's 3 a tick
// lasts five rows here and has at least 45 to take away there.
constexpr int kClosedHatDecayPerTick = 15;
constexpr int kOpenHatDecayPerTick = 3;
constexpr int kOpenHatRingRows = 4;  // after the hit's own row

void strike(XmCell& cell, uint8_t note, uint8_t instrument, uint8_t volumeByte) {
    cell.note = note;
    cell.instrument = instrument;
    cell.volume = volumeByte;
}

}  // namespace

uint8_t Chord::tone(int index) const {
    constexpr int kMinor[] = {0, 3, 7, 12, 15};
    constexpr int kMajor[] = {0, 4, 7, 12, 16};
    return static_cast<uint8_t>(root + (minor ? kMinor : kMajor)[index]);
}

void writeDrums(XmPattern& pattern, int channel, int startRow, std::string_view rhythm, bool snareCrescendo) {
    const int last = std::max(1, static_cast<int>(rhythm.size()) - 1);
    int ringRows = 0;
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        const char c = rhythm[static_cast<size_t>(i)];
        const int row = startRow + i * kRowsPerSixteenth;
        XmCell& cell = pattern.at(row, channel);
        const uint8_t snareVolume =
            snareCrescendo ? setVolume(kCrescendoFromVolume + (64 - kCrescendoFromVolume) * i / last) : 0;
        switch (c) {
            case 'K': strike(cell, kDrumNote, kKick, 0); break;
            case 'S': strike(cell, kDrumNote, kSnare, snareVolume); break;
            case 's': strike(cell, kDrumNote, kSnare, setVolume(kGhostSnareVolume)); break;
            case 'r': {
                const uint8_t volume = snareCrescendo ? snareVolume : setVolume(kRollVolume);
                strike(cell, kDrumNote, kSnare, volume);
                strike(pattern.at(row + 1, channel), kDrumNote, kSnare, volume);
                break;
            }
            case 'h': strike(cell, kDrumNote, kHiHat, volumeSlideDown(kClosedHatDecayPerTick)); break;
            case 'o': strike(cell, kDrumNote, kHiHat, volumeSlideDown(kOpenHatDecayPerTick)); break;
            default: break;  // '.'
        }
        // The hi-hat loops forever: an open one goes on sliding down through
        // the silent rows after it until nothing is left.
        if (c == 'o')
            ringRows = kOpenHatRingRows;
        else if (c != '.')
            ringRows = 0;
        for (int r = c == 'o' ? row + 1 : row; r < row + kRowsPerSixteenth && ringRows > 0; ++r, --ringRows)
            pattern.at(r, channel).volume = volumeSlideDown(kOpenHatDecayPerTick);
    }
}

void writeBass(XmPattern& pattern, int channel, int startRow, uint8_t root, std::string_view rhythm,
               uint8_t volumeByte) {
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        XmCell& cell = pattern.at(startRow + i * kRowsPerSixteenth, channel);
        switch (rhythm[static_cast<size_t>(i)]) {
            case 'R': strike(cell, root, kBass, volumeByte); break;
            case 'O': strike(cell, static_cast<uint8_t>(root + 12), kBass, volumeByte); break;
            case 'F': strike(cell, static_cast<uint8_t>(root + 7), kBass, volumeByte); break;
            case '-': cell.note = kKeyOff; break;
            default: break;  // '.'
        }
    }
}

void writeStabs(XmPattern& pattern, int channel, int startRow, Chord chord, std::string_view rhythm,
                uint8_t decayPerTick) {
    bool sounding = false;
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        const int row = startRow + i * kRowsPerSixteenth;
        if (rhythm[static_cast<size_t>(i)] == 'x') {
            strike(pattern.at(row, channel), chord.root, kChip, 0);
            sounding = true;
        }
        if (!sounding) continue;
        // The arpeggio acts only on rows that carry it, so every row of the
        // held chord repeats it, together with the decay.
        for (int r = row; r < row + kRowsPerSixteenth; ++r) {
            XmCell& cell = pattern.at(r, channel);
            cell.volume = volumeSlideDown(decayPerTick);
            cell.effect = kEffectArpeggio;
            cell.parameter = chord.arpeggio();
        }
    }
}

void writeFigure(XmPattern& pattern, int channel, int startRow, Chord chord, std::string_view rhythm,
                 uint8_t volumeByte) {
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        const char c = rhythm[static_cast<size_t>(i)];
        if (c == '.') continue;
        strike(pattern.at(startRow + i * kRowsPerSixteenth, channel), chord.tone(c - '0'), kChip, volumeByte);
    }
}

void writeMelody(XmPattern& pattern, int channel, int startRow, const Voice& voice, std::span<const Step> steps) {
    int row = startRow;
    for (const Step& step : steps) {
        XmCell& cell = pattern.at(row, channel);
        int effectFreeFrom = row;
        if (step.note == kRest) {
            cell.note = kKeyOff;
        } else if (step.style & kSlide) {
            // No instrument: it would reset the volume and restart the envelope
            // (the pad would swell again from silence).
            cell.note = step.note;
            cell.effect = kEffectTonePortamento;
            cell.parameter = voice.slideSpeed;
            for (int r = row + 1; r < row + std::min(voice.slideRows, step.rows); ++r)
                pattern.at(r, channel).effect = kEffectTonePortamento;  // parameter 0: same speed, same target
            effectFreeFrom = row + voice.slideRows;
        } else {
            strike(cell, step.note, voice.instrument, voice.volumeByte);
        }
        if (step.style & kVibrato) {
            for (int r = std::max(effectFreeFrom, row + voice.vibratoDelayRows); r < row + step.rows; ++r) {
                pattern.at(r, channel).effect = kEffectVibrato;
                pattern.at(r, channel).parameter = voice.vibrato;
            }
        }
        row += step.rows;
    }
}

void writeEffect(XmPattern& pattern, int channel, int row, uint8_t effect, uint8_t parameter) {
    XmCell& cell = pattern.at(row, channel);
    cell.effect = effect;
    cell.parameter = parameter;
}

void writeFade(XmPattern& pattern, int channel, int fromRow, int endRow, int perTick) {
    for (int row = fromRow; row < endRow; ++row) pattern.at(row, channel).volume = volumeSlideDown(perTick);
}
