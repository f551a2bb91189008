#include "music/sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/effects.h"
#include "music/mixer.h"
#include "music/periods.h"

Playback playback;

namespace {

constexpr double kPi = 3.141592;  // the constant of the original tables

constexpr uint8_t kEffectTonePorta = 3;
constexpr uint8_t kEffectTonePortaVolumeSlide = 5;
constexpr uint8_t kEffectTremolo = 7;
constexpr uint8_t kEffectKeyOff = 20;
constexpr uint8_t kVolumeColumnTonePorta = 0xF0;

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

int32_t currentPatternIndex(const Song& song) {
    return song.orderTable[size_t(song.orderPosition) % kOrderTableEntries];
}

int32_t patternRows(const Song& song, int32_t patternIndex) {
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

}  // namespace

void resetChannels(Song& song) {
    const int32_t count = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < count; ++k) {
        playback.channels[k] = Channel{};
        playback.channels[k].voice = &mixer.voices[k];
    }
    playback.pattern = 0;
    playback.row = 0;
}

void songTick(Song& song) {
    if (song.tick == 0) {
        if (song.nextOrder >= 0) song.orderPosition = song.nextOrder;
        if (song.nextRow >= 0) song.row = song.nextRow;
        // A break past the end of the pattern it lands in starts that
        // pattern from the top.
        if (song.row >= patternRows(song, currentPatternIndex(song))) song.row = 0;
        processRow(song);
        setBpm(song, song.bpm);
        if (song.nextRow == -1) {
            song.nextRow = song.row + 1;
            if (song.nextRow >= patternRows(song, currentPatternIndex(song))) {
                song.nextOrder = song.orderPosition + 1;
                if (song.nextOrder >= song.songLength) song.nextOrder = song.restartPosition;
                song.nextRow = 0;
            }
        }
    } else {
        processTick(song);
    }
    song.tick += 1;
    if (song.tick >= song.speed + song.patternDelay) {
        song.patternDelay = 0;
        song.tick = 0;
    }
}

void processRow(Song& song) {
    song.nextOrder = -1;
    song.nextRow = -1;
    playback.pattern = currentPatternIndex(song);
    playback.row = song.row;
    const PatternCell* cells = rowCells(song, playback.pattern, playback.row);
    const int32_t channelCount = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < channelCount; ++k) {
        Channel& channel = playback.channels[k];
        const PatternCell& cell = cells[k];
        const bool hasNote = cellHasNote(cell);
        // The volume column's tone portamento (Fx) slides to the note as the
        // effect does.
        const bool porta = cell.effect == kEffectTonePorta || cell.effect == kEffectTonePortaVolumeSlide ||
                           cell.volume >= kVolumeColumnTonePorta;
        if (!porta) {
            if (cell.instrument != 0) channel.instrument = uint8_t(cell.instrument - 1);
            if (hasNote) channel.note = uint8_t(cell.note - 1);
        }
        const ChannelSound sound = lookUpSound(song, channel);
        const RowStartState before{channel.volume, channel.period, channel.pan};
        if (channel.lastEffect == kEffectTremolo && cell.effect != kEffectTremolo) {
            channel.volume += channel.volumeOffset;
        }
        channel.lastEffect = cell.effect;
        channel.volumeOffset = 0;
        channel.updateFlags = 0;
        if (hasNote) {
            channel.realNote = uint8_t(cell.note + sound.sample->relativeNote - 1);
            channel.notePeriod = notePeriodOf(song, channel.realNote, sound.sample->finetune);
            if (!porta) channel.period = channel.notePeriod;
            channel.updateFlags = kUpdateStart;
        }
        channel.periodOffset = 0;
        channel.updateFlags |= kUpdateFrequency | kUpdateVolume;
        if (cell.instrument != 0) resetInstrument(channel, *sound.sample);
        if (cell.volume != 0) applyVolumeColumn(channel, cell.volume);
        if (cell.note == kNoteKeyOff || cell.effect == kEffectKeyOff) channel.keyOff = 1;
        const Instrument& instrument = *sound.instrument;
        stepVolumeEnvelope(channel, instrument);
        // Without a volume envelope a key off silences the note at once.
        if (!(instrument.volumeEnvelope.type & kEnvelopeOn) && channel.keyOff) channel.volumeEnvelope.value = 0;
        stepPanningEnvelope(channel, instrument);
        stepFadeout(channel, instrument);
        effectFirstTick({channel, cell, sound, song}, before);
        applyAutoVibrato(channel, instrument);
        updateVoice(channel, *sound.sample, song);
    }
}

void processTick(Song& song) {
    const PatternCell* cells = rowCells(song, playback.pattern, playback.row);
    const int32_t channelCount = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < channelCount; ++k) {
        Channel& channel = playback.channels[k];
        const PatternCell& cell = cells[k];
        const ChannelSound sound = lookUpSound(song, channel);
        const Instrument& instrument = *sound.instrument;
        channel.volumeOffset = 0;
        channel.periodOffset = 0;
        channel.updateFlags = 0;
        stepVolumeEnvelope(channel, instrument);
        stepPanningEnvelope(channel, instrument);
        stepFadeout(channel, instrument);
        volumeColumnLaterTick(channel, cell.volume);
        effectLaterTick({channel, cell, sound, song});
        applyAutoVibrato(channel, instrument);
        updateVoice(channel, *sound.sample, song);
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
    if (instrument.autoVibratoSweep != 0) v = v * channel.autoVibrato.ticks / instrument.autoVibratoSweep;
    channel.periodOffset += v >> 6;
    channel.autoVibrato.ticks = std::min<int32_t>(channel.autoVibrato.ticks + 1, instrument.autoVibratoSweep);
    channel.autoVibrato.position += instrument.autoVibratoRate;
    if (channel.autoVibrato.position > 255) channel.autoVibrato.position -= 256;
    channel.updateFlags |= kUpdateFrequency;
}

void updateVoice(Channel& channel, const Sample& sample, const Song& song) {
    if (channel.period + channel.periodOffset == 0) channel.updateFlags &= uint8_t(~kUpdateFrequency);
    if (channel.updateFlags & kUpdateStart) triggerVoice(channel, &sample);
    Voice& voice = *channel.voice;
    if (channel.updateFlags & kUpdateVolume) {
        float p = float(channel.volumeEnvelope.value);
        p *= float(channel.volume + channel.volumeOffset);
        p *= float(channel.fadeoutVolume);
        p *= float(song.globalVolume);
        // 2^34 (everything full) becomes voice volume 127.
        setVoiceVolume(voice, int32_t(p * 255.0f / 34359738368.0f));
    }
    if (channel.updateFlags & kUpdatePan) {
        const int32_t room = (128 - std::abs(channel.pan - 128)) / 32;
        const int32_t pan = channel.pan + (channel.panningEnvelope.value - kPanningCentre) * room;
        setVoicePan(voice, std::clamp(pan, 0, 255));
    }
    if (channel.updateFlags & kUpdateFrequency) {
        setVoiceFrequency(voice, frequencyOf(song, channel.period, channel.periodOffset));
    }
    if (channel.updateFlags & kUpdateResetPosition) resetVoicePosition(voice);
}

int32_t framesPerTick(int32_t rate, int32_t bpm) {
    const float d = float(2.0 * std::max(1, bpm) / 5.0);
    const auto frames = int32_t(rate * (1000.0 / d) / 1000.0);
    // A tick lasts at least a frame, or mixBlock would never get past it.
    return std::max(1, frames);
}

void setBpm(Song& song, int32_t bpm) {
    song.bpm = bpm;
    song.samplesPerTick = framesPerTick(mixer.sampleRate, bpm);
}
