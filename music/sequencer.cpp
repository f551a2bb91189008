#include "music/sequencer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "music/effects.h"
#include "music/mixer.h"

Channel channels[kMaxChannels];

namespace {

constexpr int32_t kEnvelopeOne = 65536;  // accumulators are value x 65536
constexpr int32_t kEnvelopeMaximum = 64;
constexpr int32_t kPanningEnvelopeCentre = 32;
constexpr int32_t kFullFadeout = 65536;
constexpr uint8_t kFirstKeymapMiss = kMaxSamplesPerInstrument;
constexpr double kPi = 3.141592;  // the constant of the original tables

// Linear table: period 4608 plays at 8363 Hz, 768 period units an octave.
constexpr int32_t kLinearTopPeriod = 7680;
constexpr int32_t kLinearPeriodsPerSemitone = 64;
constexpr int32_t kLinearMiddlePeriod = 4608;
constexpr double kLinearPeriodsPerOctave = 768.0;
constexpr double kMiddleFrequency = 8363.0;
// Amiga table.
constexpr double kAmigaBaseScale = 13.375;
constexpr int32_t kAmigaTopNote = 132;
constexpr int64_t kAmigaClock = 14317056;

constexpr uint8_t kEffectTonePorta = 3;
constexpr uint8_t kEffectTonePortaVolumeSlide = 5;
constexpr uint8_t kEffectTremolo = 7;
constexpr uint8_t kEffectKeyOff = 20;
constexpr uint8_t kLastNote = 96;

// The row the first tick of the current row read. Later ticks take their
// cells from here: a pattern loop moves the song's row at once, and reading
// it again would give the cells of another row (row -1 for E60 on row 0).
int32_t playedPattern = 0;
int32_t playedRow = 0;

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

void stepEnvelopes(Channel& channel, const Instrument& instrument) {
    if ((instrument.volumeType & kEnvelopeOn) && !channel.volumeEnvelopeEnded) {
        stepEnvelope(channel, instrument.volumeEnvelope.data(), instrument.volumePointCount,
                     instrument.volumeType, instrument.volumeLoopStart, instrument.volumeLoopEnd,
                     instrument.volumeSustain, channel.volumeEnvelopeTick, channel.volumeEnvelopePoint,
                     channel.volumeEnvelopeAccumulator, channel.volumeEnvelopeValue,
                     channel.volumeEnvelopeDelta, channel.volumeEnvelopeEnded, kUpdateVolume);
    }
}

void stepPanningEnvelope(Channel& channel, const Instrument& instrument) {
    if ((instrument.panningType & kEnvelopeOn) && !channel.panningEnvelopeEnded) {
        stepEnvelope(channel, instrument.panningEnvelope.data(), instrument.panningPointCount,
                     instrument.panningType, instrument.panningLoopStart, instrument.panningLoopEnd,
                     instrument.panningSustain, channel.panningEnvelopeTick, channel.panningEnvelopePoint,
                     channel.panningEnvelopeAccumulator, channel.panningEnvelopeValue,
                     channel.panningEnvelopeDelta, channel.panningEnvelopeEnded, kUpdatePan);
    }
}

void stepFadeout(Channel& channel, const Instrument& instrument) {
    if (!channel.keyOff) return;
    channel.fadeoutVolume = std::max(0, channel.fadeoutVolume - int32_t(instrument.fadeout));
    channel.updateFlags |= kUpdateVolume;
}

// The loader keeps y within 0..64; so does this, for points from elsewhere,
// so that the products with 65536 below stay within 32 bits.
int32_t pointValue(const EnvelopePoint& point) { return std::min<int32_t>(point.y, kEnvelopeMaximum); }

// A segment whose x does not go up takes no ticks: it has no slope.
int32_t segmentDelta(const EnvelopePoint& from, const EnvelopePoint& to) {
    const int32_t dx = int32_t(to.x) - int32_t(from.x);
    if (dx <= 0) return 0;
    return (pointValue(to) - pointValue(from)) * kEnvelopeOne / dx;
}

}  // namespace

ChannelSound lookUpSound(const Song& song, const Channel& channel) {
    if (channel.instrument >= song.instrumentCount || channel.instrument >= song.instruments.size()) {
        return {&emptyInstrument, &emptySample};
    }
    const Instrument& instrument = song.instruments[channel.instrument];
    const uint8_t slot = channel.note < kKeymapNotes ? instrument.keymap[channel.note] : kFirstKeymapMiss;
    Sample* sample = slot < kFirstKeymapMiss ? instrument.samples[slot] : nullptr;
    return {&instrument, sample != nullptr ? sample : &emptySample};
}

void resetChannels(Song& song) {
    const int32_t count = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < count; ++k) {
        std::memset(static_cast<void*>(&channels[k]), 0, sizeof(Channel));
        channels[k].voice = &voices[k];
    }
    playedPattern = 0;
    playedRow = 0;
}

void songTick(Song& song) {
    if (song.tick == 0) {
        if (song.nextOrder >= 0) song.orderPosition = song.nextOrder;
        if (song.nextRow >= 0) song.row = song.nextRow;
        // A break past the end of the pattern it lands in starts that
        // pattern from the top.
        if (song.row >= patternRows(song, currentPatternIndex(song))) song.row = 0;
        processRow(song);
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
    playedPattern = currentPatternIndex(song);
    playedRow = song.row;
    const PatternCell* cells = rowCells(song, playedPattern, playedRow);
    const int32_t channelCount = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < channelCount; ++k) {
        Channel& channel = channels[k];
        const PatternCell& cell = cells[k];
        // Notes past the keymap (other than key off) count as no note.
        const bool hasNote = cell.note >= 1 && cell.note <= kLastNote;
        const bool porta = cell.effect == kEffectTonePorta || cell.effect == kEffectTonePortaVolumeSlide;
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
        stepEnvelopes(channel, instrument);
        // Without a volume envelope a key off silences the note at once.
        if (!(instrument.volumeType & kEnvelopeOn) && channel.keyOff) channel.volumeEnvelopeValue = 0;
        stepPanningEnvelope(channel, instrument);
        stepFadeout(channel, instrument);
        effectFirstTick({channel, cell, sound, song}, before);
        applyAutoVibrato(channel, instrument);
        updateVoice(channel, *sound.sample, song);
    }
}

void processTick(Song& song) {
    const PatternCell* cells = rowCells(song, playedPattern, playedRow);
    const int32_t channelCount = std::clamp<int32_t>(song.channelCount, 0, kMaxChannels);
    for (int32_t k = 0; k < channelCount; ++k) {
        Channel& channel = channels[k];
        const PatternCell& cell = cells[k];
        const ChannelSound sound = lookUpSound(song, channel);
        const Instrument& instrument = *sound.instrument;
        channel.volumeOffset = 0;
        channel.periodOffset = 0;
        channel.updateFlags = 0;
        stepEnvelopes(channel, instrument);
        stepPanningEnvelope(channel, instrument);
        stepFadeout(channel, instrument);
        volumeColumnLaterTick(channel, cell.volume);
        effectLaterTick({channel, cell, sound, song});
        applyAutoVibrato(channel, instrument);
        updateVoice(channel, *sound.sample, song);
    }
}

void resetInstrument(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.pan = sample.pan;
    channel.volumeEnvelopeValue = kEnvelopeMaximum;
    channel.volumeEnvelopePoint = 0;
    channel.volumeEnvelopeTick = 0;
    channel.volumeEnvelopeDelta = 0;
    channel.panningEnvelopeValue = kPanningEnvelopeCentre;
    channel.panningEnvelopePoint = 0;
    channel.panningEnvelopeTick = 0;
    channel.panningEnvelopeDelta = 0;
    channel.keyOff = 0;
    channel.fadeoutVolume = kFullFadeout;
    channel.volumeEnvelopeEnded = 0;
    channel.panningEnvelopeEnded = 0;
    channel.autoVibratoTicks = 0;
    channel.autoVibratoPosition = 0;
    if ((channel.waveControl & 0x0F) < 4) channel.vibratoPosition = 0;
    if ((channel.waveControl >> 4) < 4) channel.tremoloPosition = 0;
    channel.tremorCounter = 0;
    channel.updateFlags |= kUpdateVolume | kUpdatePan;
}

void stepEnvelope(Channel& channel, const EnvelopePoint* points, int32_t count, uint8_t type,
                  uint8_t loopStart, uint8_t loopEnd, uint8_t sustain, int32_t& tick, int32_t& point,
                  int32_t& accumulator, int32_t& value, int32_t& delta, uint8_t& ended, uint8_t flag) {
    count = std::clamp<int32_t>(count, 0, kEnvelopePoints);
    if (point >= 0 && point < count) {
        // Points are reached when the tick gets to their x. Files may hold
        // an x that goes down or repeats: such a point lies at or behind
        // the tick when its segment starts, and is reached on the next
        // tick instead of never (which left the envelope stuck and its tick
        // counting up without end). With x going up the tick never passes
        // a point, so nothing changes for well-formed envelopes.
        if (tick >= points[point].x) {
            // Loop and sustain points outside the envelope count as absent.
            if ((type & kEnvelopeLoop) && point == loopEnd && loopStart < count) {
                point = loopStart;
                tick = points[point].x;
            }
            if (point == count - 1) {
                value = pointValue(points[point]);
                ended = 1;
                channel.updateFlags |= flag;
                return;
            }
            if ((type & kEnvelopeSustain) && point == sustain && !channel.keyOff) {
                value = pointValue(points[point]);
                channel.updateFlags |= flag;
                return;
            }
            delta = segmentDelta(points[point], points[point + 1]);
            accumulator = pointValue(points[point]) * kEnvelopeOne;
            point += 1;
        } else {
            // Inside 0..64 whatever the envelope position command left in
            // the accumulator and the slope.
            const int64_t sum = int64_t(accumulator) + delta;
            accumulator = int32_t(std::clamp<int64_t>(sum, 0, kEnvelopeMaximum * kEnvelopeOne));
        }
    }
    value = std::clamp(accumulator >> 16, 0, kEnvelopeMaximum);
    tick += 1;
    channel.updateFlags |= flag;
}

void applyAutoVibrato(Channel& channel, const Instrument& instrument) {
    const int32_t p = channel.autoVibratoPosition;
    int32_t v = 0;
    switch (instrument.autoVibratoType) {
        case 0: v = int32_t(std::sin(p * 2 * kPi / 256) * 64); break;
        case 1: v = p < 128 ? 64 : -64; break;
        case 2: v = (128 - ((p + 128) % 256)) >> 1; break;
        case 3: v = (128 - ((384 - p) % 256)) >> 1; break;
        default: v = 0; break;  // no waveform beyond 3
    }
    v *= instrument.autoVibratoDepth;
    if (instrument.autoVibratoSweep != 0) v = v * channel.autoVibratoTicks / instrument.autoVibratoSweep;
    channel.periodOffset += v >> 6;
    channel.autoVibratoTicks = std::min<int32_t>(channel.autoVibratoTicks + 1, instrument.autoVibratoSweep);
    channel.autoVibratoPosition += instrument.autoVibratoRate;
    if (channel.autoVibratoPosition > 255) channel.autoVibratoPosition -= 256;
    channel.updateFlags |= kUpdateFrequency;
}

int32_t linearPeriod(int32_t note, int32_t finetune) {
    return kLinearTopPeriod - note * kLinearPeriodsPerSemitone - finetune / 2;
}

namespace {

int32_t amigaBase(int32_t note) {
    return int32_t(kAmigaBaseScale * std::pow(2.0, double(kAmigaTopNote - note) / 12.0));
}

}  // namespace

int32_t amigaPeriod(int32_t note, int32_t finetune) {
    int32_t p = amigaBase(note);
    if (finetune < 0 && note != 0) {
        p -= (amigaBase(note) - amigaBase(note - 1)) * std::abs(finetune) / 128;
    } else {
        p += (amigaBase(note + 1) - p) * finetune / 128;
    }
    return p;
}

int32_t notePeriodOf(const Song& song, int32_t note, int32_t finetune) {
    return (song.flags & 1) ? linearPeriod(note, finetune) : amigaPeriod(note, finetune);
}

int32_t frequencyOf(const Song& song, int32_t period, int32_t periodOffset) {
    if (song.flags & 1) {
        const double exponent = (kLinearMiddlePeriod - period + periodOffset) / kLinearPeriodsPerOctave;
        // Periods slid far below the table would overflow the Hz value.
        return int32_t(std::min(kMiddleFrequency * std::exp2(exponent), double(INT32_MAX)));
    }
    const int64_t amiga = int64_t(period) + periodOffset;
    if (amiga == 0) return 0;
    return int32_t(kAmigaClock / amiga);
}

void updateVoice(Channel& channel, const Sample& sample, const Song& song) {
    if (channel.period + channel.periodOffset == 0) channel.updateFlags &= uint8_t(~kUpdateFrequency);
    if (channel.updateFlags & kUpdateStart) triggerVoice(channel, &sample);
    Voice& voice = *channel.voice;
    if (channel.updateFlags & kUpdateVolume) {
        float p = float(channel.volumeEnvelopeValue);
        p *= float(channel.volume + channel.volumeOffset);
        p *= float(channel.fadeoutVolume);
        p *= float(song.globalVolume);
        // 2^34 (everything full) becomes voice volume 127.
        setVoiceVolume(voice, int32_t(p * 255.0f / 34359738368.0f));
    }
    if (channel.updateFlags & kUpdatePan) {
        const int32_t room = (128 - std::abs(channel.pan - 128)) / 32;
        const int32_t pan = channel.pan + (channel.panningEnvelopeValue - kPanningEnvelopeCentre) * room;
        setVoicePan(voice, std::clamp(pan, 0, 255));
    }
    if (channel.updateFlags & kUpdateFrequency) {
        setVoiceFrequency(voice, frequencyOf(song, channel.period, channel.periodOffset));
    }
    if (channel.updateFlags & kUpdateResetPosition) resetVoicePosition(voice);
}
