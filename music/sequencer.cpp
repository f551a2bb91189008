/*
 * Advances the song one tick at a time. At each row start songTick applies a pending jump or break
 * and fixes the row to read. playChannels then updates every channel's note, envelopes and effects
 * and pushes them to its mixer voice, and songTick picks the next row and order position. A row
 * lasts speed plus patternDelay ticks, tick 0 being its start. resetChannels must run before the
 * first tick so each channel has a voice.
 */
#include "music/sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/effects.h"
#include "music/mixer.h"
#include "music/periods.h"

Playback playback;

namespace {

constexpr uint8_t kVolumeColumnTonePorta = 0xF0;

// All-zero cells returned for rows or patterns that do not exist, so playChannels can index any
// channel below kMaxChannels.
const PatternCell kEmptyCells[kMaxChannels] = {};

const PatternCell* rowCells(const Song& song, int32_t patternIndex, int32_t row) {
    if (patternIndex < 0 || patternIndex >= int32_t(song.patterns.size())) return kEmptyCells;
    const Pattern& pattern = song.patterns[patternIndex];
    const size_t first = size_t(row) * size_t(song.channelCount);
    if (row < 0 || row >= pattern.rows || first + song.channelCount > pattern.cells.size()) return kEmptyCells;
    // data(), not cells[first]: with no channels the cells are empty and
    // nothing may be bound to element 0.
    return pattern.cells.data() + first;
}

int32_t currentPatternIndex(const Song& song, const Playback& playback) {
    // The order position wraps at the table size, so an out-of-range position still reads an
    // entry.
    return song.orderTable[size_t(playback.orderPosition) % kOrderTableEntries];
}

int32_t patternRows(const Song& song, int32_t patternIndex) {
    // An index past the patterns counts as zero rows, which makes songTick restart the row at 0
    // and move to the next order position after it.
    if (patternIndex >= int32_t(song.patterns.size())) return 0;
    return song.patterns[patternIndex].rows;
}

void stepVolumeEnvelope(Channel& channel, const Instrument& instrument) {
    if ((instrument.volumeEnvelope.type & kEnvelopeOn) && !channel.volumeEnvelope.ended) {
        stepEnvelope(instrument.volumeEnvelope, channel.volumeEnvelope, channel.keyOff != 0);
        channel.updateFlags |= kUpdateVolume;
    }
}

void stepPanningEnvelope(Channel& channel, const Instrument& instrument) {
    if ((instrument.panningEnvelope.type & kEnvelopeOn) && !channel.panningEnvelope.ended) {
        stepEnvelope(instrument.panningEnvelope, channel.panningEnvelope, channel.keyOff != 0);
        channel.updateFlags |= kUpdatePan;
    }
}

void stepFadeout(Channel& channel, const Instrument& instrument) {
    if (!channel.keyOff) return;
    channel.fadeoutVolume = std::max(0, channel.fadeoutVolume - int32_t(instrument.fadeout));
    channel.updateFlags |= kUpdateVolume;
}

// Every channel for one tick: on the row's first tick (`rowStart`) its cells
// start notes and instruments and the first-tick part of each command runs;
// on the others the continuing parts run. Envelopes, fadeout, auto-vibrato
// and the push to the voice are the same on both.
void playChannels(const Song& song, Playback& playback, bool rowStart) {
    const PatternCell* cells = rowCells(song, playback.readPattern, playback.readRow);
    const int32_t channelCount = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < channelCount; ++k) {
        Channel& channel = playback.channels[k];
        const PatternCell& cell = cells[k];
        const bool hasNote = cellHasNote(cell);
        // The volume column's tone portamento (Fx) slides to the note as the
        // effect does.
        const bool porta = cell.effect == kTonePorta || cell.effect == kTonePortaVolumeSlide ||
                           cell.volume >= kVolumeColumnTonePorta;
        // With a tone portamento the cell's note and instrument are not latched: the channel keeps
        // its old sound and only notePeriod, the slide's goal, changes.
        if (rowStart && !porta) {
            if (cell.instrument != 0) channel.instrument = uint8_t(cell.instrument - 1);
            if (hasNote) channel.note = uint8_t(cell.note - 1);
        }
        const ChannelSound sound = lookUpSound(song, playback.finetunes, channel);
        const Instrument& instrument = *sound.instrument;
        const RowStartState before{channel.volume, channel.period, channel.pan};
        // A tremolo ending on this row folds its last offset into the volume, because the offset
        // is cleared just below and would otherwise be lost.
        if (rowStart && channel.lastEffect == kTremolo && cell.effect != kTremolo) {
            channel.volume += channel.volumeOffset;
        }
        channel.volumeOffset = 0;
        channel.periodOffset = 0;
        channel.updateFlags = 0;
        if (rowStart) {
            channel.lastEffect = cell.effect;
            if (hasNote) {
                // Converts the 1-based cell note to 0-based and adds the sample's relative note:
                // cell note 49 with relative note 0 gives 48, period 4608 on the linear table.
                channel.realNote = uint8_t(cell.note + sound.sample->relativeNote - 1);
                channel.notePeriod = notePeriodOf(song, channel.realNote, *sound.finetune);
                if (!porta) channel.period = channel.notePeriod;
                channel.updateFlags = kUpdateStart;
            }
            channel.updateFlags |= kUpdateFrequency | kUpdateVolume;
            if (cell.instrument != 0) resetInstrument(channel, *sound.sample);
            if (cell.volume != 0) applyVolumeColumn(channel, cell.volume);
            if (cell.note == kNoteKeyOff || cell.effect == kKeyOff) channel.keyOff = 1;
        }
        stepVolumeEnvelope(channel, instrument);
        // Without a volume envelope a key off silences the note at once.
        if (rowStart && !(instrument.volumeEnvelope.type & kEnvelopeOn) && channel.keyOff) {
            channel.volumeEnvelope.value = 0;
        }
        stepPanningEnvelope(channel, instrument);
        stepFadeout(channel, instrument);
        const EffectContext context{channel, cell, sound, song, playback};
        if (rowStart) {
            effectFirstTick(context, before);
        } else {
            volumeColumnLaterTick(channel, cell.volume);
            effectLaterTick(context);
        }
        // Runs after the effects on every tick, so its period offset adds to theirs before
        // updateVoice reads it.
        applyAutoVibrato(channel, instrument);
        updateVoice(channel, *sound.sample, song, playback);
    }
}

}  // namespace

// Each channel starts on the voice slot of its own index; triggerVoice may later switch it to the
// partner slot.
void resetChannels(const Song& song, Playback& playback) {
    const int32_t count = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < count; ++k) {
        playback.channels[k] = Channel{};
        playback.channels[k].voice = &mixer.voices[k];
    }
    playback.readPattern = 0;
    playback.readRow = 0;
}

void songTick(const Song& song, Playback& playback) {
    Playback& p = playback;
    const bool rowStart = p.tick == 0;
    if (rowStart) {
        // Jumps and breaks chosen by the previous row's commands take effect here, at the next row
        // start.
        if (p.nextOrder >= 0) p.orderPosition = p.nextOrder;
        if (p.nextRow >= 0) p.row = p.nextRow;
        // A break past the end of the pattern it lands in starts that
        // pattern from the top.
        if (p.row >= patternRows(song, currentPatternIndex(song, p))) p.row = 0;
        // The row's commands may set where the next row start goes.
        p.nextOrder = -1;
        p.nextRow = -1;
        // Fixed for the whole row, so later ticks read the same cells even if commands change
        // nextOrder or nextRow.
        p.readPattern = currentPatternIndex(song, p);
        p.readRow = p.row;
    }
    playChannels(song, p, rowStart);
    if (rowStart) {
        // Recomputes the tick length after the row's commands, which may have changed the BPM.
        setBpm(p, p.bpm);
        // Only when no command chose the next row does it advance by one; past the pattern's end
        // it moves to the next order position, wrapping to restartPosition at songLength.
        if (p.nextRow == -1) {
            p.nextRow = p.row + 1;
            if (p.nextRow >= patternRows(song, currentPatternIndex(song, p))) {
                p.nextOrder = p.orderPosition + 1;
                if (p.nextOrder >= song.songLength) p.nextOrder = song.restartPosition;
                p.nextRow = 0;
            }
        }
    }
    p.tick += 1;
    // With speed 6 and a pattern delay of 2 the row lasts 8 ticks; the delay is then cleared so it
    // lengthens only this row.
    if (p.tick >= p.speed + p.patternDelay) {
        p.patternDelay = 0;
        p.tick = 0;
    }
}

void applyAutoVibrato(Channel& channel, const Instrument& instrument) {
    const int32_t p = channel.autoVibrato.position;
    int32_t v = 0;
    switch (instrument.autoVibratoType) {
        case 0: v = int32_t(std::sin(p * 2 * kPi / 256) * 64); break;
        case 1: v = p < 128 ? 64 : -64; break;
        case 2: v = (128 - ((p + 128) % 256)) >> 1; break;
        case 3: v = (128 - ((384 - p) % 256)) >> 1; break;
        default: v = 0; break;  // no waveform beyond 3
    }
    v *= instrument.autoVibratoDepth;
    // During the sweep the depth grows linearly: with sweep 4, tick 0 gives no vibrato, tick 2
    // half, and from tick 4 on the full depth, since ticks stops at the sweep value.
    if (instrument.autoVibratoSweep != 0) v = v * channel.autoVibrato.ticks / instrument.autoVibratoSweep;
    channel.periodOffset += v >> 6;
    channel.autoVibrato.ticks = std::min<int32_t>(channel.autoVibrato.ticks + 1, instrument.autoVibratoSweep);
    channel.autoVibrato.position += instrument.autoVibratoRate;
    if (channel.autoVibrato.position > 255) channel.autoVibrato.position -= 256;
    channel.updateFlags |= kUpdateFrequency;
}

void updateVoice(Channel& channel, const Sample& sample, const Song& song, const Playback& playback) {
    if (channel.period + channel.periodOffset == 0) channel.updateFlags &= uint8_t(~kUpdateFrequency);
    // Triggering comes first because it may move the channel to the partner voice, and the
    // settings below must reach that voice.
    if (channel.updateFlags & kUpdateStart) triggerVoice(channel, &sample);
    Voice& voice = *channel.voice;
    if (channel.updateFlags & kUpdateVolume) {
        float p = float(channel.volumeEnvelope.value);
        p *= float(channel.volume + channel.volumeOffset);
        p *= float(channel.fadeoutVolume);
        p *= float(playback.globalVolume);
        // 2^34 (everything full) becomes voice volume 127.
        setVoiceVolume(voice, int32_t(p * 255.0f / 34359738368.0f));
    }
    if (channel.updateFlags & kUpdatePan) {
        // How far the pan moves per envelope unit: 4 at centre 128, falling to 0 at the edges.
        const int32_t room = (128 - std::abs(channel.pan - 128)) / 32;
        const int32_t pan = channel.pan + (channel.panningEnvelope.value - kPanningCentre) * room;
        setVoicePan(voice, std::clamp(pan, 0, 255));
    }
    if (channel.updateFlags & kUpdateFrequency) {
        setVoiceFrequency(voice, frequencyOf(song, channel.period, channel.periodOffset));
    }
    if (channel.updateFlags & kUpdateResetPosition) resetVoicePosition(voice);
}

// A tick lasts 2.5 / bpm seconds: at 44100 Hz and 125 BPM d is 50 and a tick is 882 frames.
int32_t framesPerTick(int32_t rate, int32_t bpm) {
    const float d = float(2.0 * std::max(1, bpm) / 5.0);
    const auto frames = int32_t(rate * (1000.0 / d) / 1000.0);
    // A tick lasts at least a frame, or mixBlock would never get past it.
    return std::max(1, frames);
}

void setBpm(Playback& playback, int32_t bpm) {
    playback.bpm = bpm;
    playback.samplesPerTick = framesPerTick(mixer.sampleRate, bpm);
}
