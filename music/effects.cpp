#include "music/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/mixer.h"
#include "music/output.h"
#include "music/sequencer.h"

namespace {

constexpr int32_t kMaximumVolume = 64;
constexpr int32_t kMaximumGlobalVolume = 64;
constexpr int32_t kMaximumPan = 255;
constexpr int32_t kMinimumPortaPeriod = 56;
constexpr int32_t kPortaUnit = 4;  // period units per step of a porta parameter
constexpr int32_t kLinearPeriodsPerSemitone = 64;
constexpr int32_t kHighestBreakRow = 63;
constexpr int32_t kFirstBpmParameter = 32;
constexpr int32_t kSampleOffsetUnit = 256;
constexpr double kPi = 3.141592;  // the constant of the original tables

constexpr uint8_t kExtendedFinePortaUp = 0x1;
constexpr uint8_t kExtendedFinePortaDown = 0x2;
constexpr uint8_t kExtendedVibratoWaveform = 0x4;
constexpr uint8_t kExtendedFinetune = 0x5;
constexpr uint8_t kExtendedPatternLoop = 0x6;
constexpr uint8_t kExtendedTremoloWaveform = 0x7;
constexpr uint8_t kExtendedSetPan = 0x8;
constexpr uint8_t kExtendedRetrigger = 0x9;
constexpr uint8_t kExtendedFineVolumeUp = 0xA;
constexpr uint8_t kExtendedFineVolumeDown = 0xB;
constexpr uint8_t kExtendedNoteCut = 0xC;
constexpr uint8_t kExtendedNoteDelay = 0xD;
constexpr uint8_t kExtendedPatternDelay = 0xE;

constexpr uint8_t kAllNoteUpdates = kUpdateFrequency | kUpdateVolume | kUpdatePan | kUpdateStart;

uint8_t high(uint8_t value) { return value >> 4; }
uint8_t low(uint8_t value) { return value & 0x0F; }

void clearFlags(Channel& channel, uint8_t flags) { channel.updateFlags &= uint8_t(~flags); }

// The volume column's pan slides have no limit here; the voice's pan is
// clamped when it is set.
void slidePan(Channel& channel, int32_t delta) {
    channel.pan += delta;
    channel.updateFlags |= kUpdatePan;
}

void volumeDown(Channel& channel, int32_t amount) {
    channel.volume = std::max(0, channel.volume - amount);
    channel.updateFlags |= kUpdateVolume;
}

void volumeUp(Channel& channel, int32_t amount) {
    channel.volume = std::min(kMaximumVolume, channel.volume + amount);
    channel.updateFlags |= kUpdateVolume;
}

void volumeSlide(Channel& channel) {
    const uint8_t memory = channel.volumeSlideMemory;
    if (high(memory) != 0) {
        volumeUp(channel, high(memory));
    } else if (low(memory) != 0) {
        volumeDown(channel, low(memory));
    }
    channel.updateFlags |= kUpdateVolume;
}

// |sin| over a 64-step period, scaled to 0..256.
int32_t sineTable(int32_t position) {
    return int32_t(std::fabs(std::sin(position * 2 * kPi / 64) * 256));
}

int32_t rampTable(int32_t position) {
    const int32_t v = (position & 31) * 8;
    return position < 0 ? 255 - v : v;
}

int8_t advancePosition(int8_t position, uint8_t speed) {
    int32_t next = int8_t(uint8_t(position + speed));
    if (next > 31) next -= 64;
    return int8_t(next);
}

void arpeggioStep(const EffectContext& context) {
    Channel& channel = context.channel;
    const uint8_t param = context.cell.parameter;
    int32_t semitones = 0;
    switch (context.song.tick % 3) {
        case 1: semitones = high(param); break;
        case 2: semitones = low(param); break;
        default: break;
    }
    if (context.song.flags & 1) {
        channel.periodOffset = semitones * kLinearPeriodsPerSemitone;
    } else {
        const int32_t finetune = context.sound.sample->finetune;
        channel.periodOffset =
            amigaPeriod(channel.realNote + semitones, finetune) - amigaPeriod(channel.realNote, finetune);
    }
    channel.updateFlags |= kUpdateFrequency;
}

void sampleOffset(const EffectContext& context) {
    Channel& channel = context.channel;
    if (context.cell.parameter != 0) channel.sampleOffsetMemory = context.cell.parameter;
    const uint32_t offset = uint32_t(channel.sampleOffsetMemory) * kSampleOffsetUnit;
    const Sample& sample = *context.sound.sample;
    if (uint64_t(offset) >= uint64_t(sample.loopStart) + sample.loopLength) {
        // Past the end: the note does not start; the old sample restarts.
        clearFlags(channel, kUpdateStart);
        channel.updateFlags |= kUpdateResetPosition;
    } else {
        channel.voice->startOffset = offset;
    }
}

void envelopePosition(const EffectContext& context) {
    const Instrument& instrument = *context.sound.instrument;
    if (!(instrument.volumeType & kEnvelopeOn)) return;
    Channel& channel = context.channel;
    const int32_t param = context.cell.parameter;
    const int32_t count = std::min<int32_t>(instrument.volumePointCount, kEnvelopePoints);
    const auto& points = instrument.volumeEnvelope;
    int32_t i = 0;
    while (i + 1 < count && param > points[i + 1].x) ++i;
    channel.volumeEnvelopePoint = i;
    if (i >= count - 1) {
        channel.volumeEnvelopeValue = std::clamp<int32_t>(points[std::max(0, count - 1)].y, 0, kMaximumVolume);
        channel.volumeEnvelopeEnded = 1;
        return;
    }
    channel.volumeEnvelopeEnded = 0;
    channel.volumeEnvelopeTick = param;
    const int32_t dx = int32_t(points[i + 1].x) - int32_t(points[i].x);
    channel.volumeEnvelopeDelta = dx == 0 ? 0 : (int32_t(points[i + 1].y) - int32_t(points[i].y)) * 65536 / dx;
    // Points whose x runs backwards can put the position far outside the
    // segment: formed in 64 bits and held to the envelope's range.
    const int64_t accumulator =
        int64_t(points[i].y) * 65536 + int64_t(channel.volumeEnvelopeDelta) * (param - int32_t(points[i].x));
    channel.volumeEnvelopeAccumulator = int32_t(std::clamp<int64_t>(accumulator, 0, int64_t(kMaximumVolume) << 16));
    channel.volumeEnvelopeValue = std::clamp(channel.volumeEnvelopeAccumulator >> 16, 0, kMaximumVolume);
    channel.volumeEnvelopePoint = i + 1;
}

void multiRetrig(const EffectContext& context) {
    Channel& channel = context.channel;
    if (channel.retrigInterval == 0 || context.song.tick % channel.retrigInterval != 0) return;
    if (channel.retrigVolumeMode != 0) {
        int32_t v = channel.volume;
        switch (channel.retrigVolumeMode) {
            case 1: v -= 1; break;
            case 2: v -= 2; break;
            case 3: v -= 4; break;
            case 4: v -= 8; break;
            case 5: v -= 16; break;
            case 6: v = v * 2 / 3; break;
            case 7: v = v / 2; break;
            case 9: v += 1; break;
            case 10: v += 2; break;
            case 11: v += 4; break;
            case 12: v += 8; break;
            case 13: v += 16; break;
            case 14: v = v * 3 / 2; break;
            case 15: v = v * 2; break;
            default: break;  // 8: unchanged
        }
        channel.volume = std::clamp(v, 0, kMaximumVolume);
        channel.updateFlags |= kUpdateVolume;
    }
    channel.updateFlags |= kUpdateStart;
}

void patternLoop(Channel& channel, Song& song, uint8_t x) {
    if (x == 0) {
        channel.loopRow = song.row;
        return;
    }
    channel.loopCount = channel.loopCount == 0 ? x : channel.loopCount - 1;
    if (channel.loopCount != 0) song.row = channel.loopRow - 1;
}

void extendedFirstTick(const EffectContext& context, const RowStartState& before) {
    Channel& channel = context.channel;
    const uint8_t x = low(context.cell.parameter);
    switch (high(context.cell.parameter)) {
        case kExtendedFinePortaUp:
            if (x != 0) channel.finePortaUpMemory = x;
            channel.period -= channel.finePortaUpMemory * kPortaUnit;
            break;
        case kExtendedFinePortaDown:
            if (x != 0) channel.finePortaDownMemory = x;
            channel.period += channel.finePortaDownMemory * kPortaUnit;
            break;
        case kExtendedVibratoWaveform:
            channel.waveControl = uint8_t((channel.waveControl & 0xF0) | x);
            break;
        case kExtendedFinetune:
            // Kept as FT2 files expect of this player: 0..15, for good.
            context.sound.sample->finetune = int8_t(x);
            break;
        case kExtendedPatternLoop:
            patternLoop(channel, context.song, x);
            break;
        case kExtendedTremoloWaveform:
            channel.waveControl = uint8_t((channel.waveControl & 0x0F) | (x << 4));
            break;
        case kExtendedSetPan:
            channel.pan = x * 16;
            channel.updateFlags |= kUpdatePan;
            break;
        case kExtendedFineVolumeUp:
            if (x != 0) channel.fineVolumeMemory = x;
            volumeUp(channel, channel.fineVolumeMemory);
            break;
        case kExtendedFineVolumeDown:
            if (x != 0) channel.fineVolumeMemory = x;
            volumeDown(channel, channel.fineVolumeMemory);
            break;
        case kExtendedNoteDelay:
            channel.volume = before.volume;
            channel.period = before.period;
            channel.pan = before.pan;
            clearFlags(channel, kAllNoteUpdates);
            break;
        case kExtendedPatternDelay:
            context.song.patternDelay = x * context.song.speed;
            break;
        default:
            break;  // E0x, E3x, EFx; E9x and ECx act on later ticks only
    }
}

void extendedLaterTick(const EffectContext& context) {
    Channel& channel = context.channel;
    const int32_t tick = context.song.tick;
    const uint8_t x = low(context.cell.parameter);
    switch (high(context.cell.parameter)) {
        case kExtendedRetrigger:
            if (x != 0 && tick % x == 0) channel.updateFlags |= kUpdateStart | kUpdateVolume | kUpdateFrequency;
            break;
        case kExtendedNoteCut:
            if (tick == x) {
                channel.volume = 0;
                channel.updateFlags |= kUpdateVolume;
            }
            break;
        case kExtendedNoteDelay:
            if (tick == x) {
                resetInstrument(channel, *context.sound.sample);
                channel.period = channel.notePeriod;
                channel.updateFlags |= kUpdateFrequency;
                if (context.cell.volume != 0) applyVolumeColumn(channel, context.cell.volume);
                channel.updateFlags |= kUpdateStart;
            } else {
                clearFlags(channel, kAllNoteUpdates);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void applyVolumeColumn(Channel& channel, uint8_t volume) {
    const uint8_t x = low(volume);
    switch (high(volume)) {
        case 0x1: case 0x2: case 0x3: case 0x4:
            channel.volume = volume - 0x10;
            channel.updateFlags |= kUpdateVolume;
            break;
        case 0x5:
            if (volume == 0x50) {
                channel.volume = volume - 0x10;
                channel.updateFlags |= kUpdateVolume;
            }
            break;
        case 0x6: case 0x8: volumeDown(channel, x); break;
        case 0x7: case 0x9: volumeUp(channel, x); break;
        case 0xA: channel.vibratoSpeed = x; break;
        case 0xB: channel.vibratoDepth = x; break;
        case 0xC:
            channel.pan = x * 16;
            channel.updateFlags |= kUpdatePan;
            break;
        case 0xD: slidePan(channel, -x); break;
        case 0xE: slidePan(channel, x); break;
        case 0xF:
            if (x != 0) channel.portaSpeed = uint8_t(x * 16);
            channel.portaTarget = channel.notePeriod;
            clearFlags(channel, kUpdateStart);
            break;
        default:
            break;
    }
}

void volumeColumnLaterTick(Channel& channel, uint8_t volume) {
    const uint8_t x = low(volume);
    switch (high(volume)) {
        case 0x6: volumeDown(channel, x); break;
        case 0x7: volumeUp(channel, x); break;
        case 0xB:
            channel.vibratoDepth = x;
            applyVibrato(channel);
            advanceVibrato(channel);
            break;
        case 0xD: slidePan(channel, -x); break;
        case 0xE: slidePan(channel, x); break;
        case 0xF: tonePortamento(channel); break;
        default: break;
    }
}

void effectFirstTick(const EffectContext& context, const RowStartState& before) {
    Channel& channel = context.channel;
    Song& song = context.song;
    const uint8_t param = context.cell.parameter;
    switch (context.cell.effect) {
        case kPortaUp:
            if (param != 0) channel.portaUpMemory = param;
            break;
        case kPortaDown:
            if (param != 0) channel.portaDownMemory = param;
            break;
        case kTonePorta:
            if (param != 0) channel.portaSpeed = param;
            channel.portaTarget = channel.notePeriod;
            clearFlags(channel, kUpdateStart | kUpdateFrequency);
            break;
        case kVibrato:
            if (high(param) != 0) channel.vibratoSpeed = high(param);
            if (low(param) != 0) channel.vibratoDepth = low(param);
            applyVibrato(channel);
            break;
        case kTonePortaVolumeSlide:
            channel.portaTarget = channel.notePeriod;
            if (param != 0) channel.volumeSlideMemory = param;
            clearFlags(channel, kUpdateStart | kUpdateFrequency);
            break;
        case kVibratoVolumeSlide:
            if (param != 0) channel.volumeSlideMemory = param;
            applyVibrato(channel);
            break;
        case kTremolo:
            if (high(param) != 0) channel.tremoloSpeed = high(param);
            if (low(param) != 0) channel.tremoloDepth = low(param);
            break;
        case kSetPan:
            channel.pan = param;
            channel.updateFlags |= kUpdatePan;
            break;
        case kSampleOffset:
            sampleOffset(context);
            break;
        case kVolumeSlide:
            if (param != 0) channel.volumeSlideMemory = param;
            break;
        case kPositionJump:
            song.nextOrder = param < song.songLength ? param : 0;
            song.nextRow = 0;
            break;
        case kSetVolume:
            channel.volume = param;
            channel.updateFlags |= kUpdateVolume;
            break;
        case kPatternBreak: {
            const int32_t row = high(param) * 10 + low(param);
            song.nextRow = row > kHighestBreakRow ? 0 : row;
            // A position jump earlier in the row keeps its order position.
            if (song.nextOrder < 0) song.nextOrder = song.orderPosition + 1;
            if (song.nextOrder >= song.songLength) song.nextOrder = 0;
            break;
        }
        case kExtended:
            extendedFirstTick(context, before);
            break;
        case kSpeedOrBpm:
            if (param < kFirstBpmParameter) {
                song.speed = param;
            } else {
                setBpm(song, param);
            }
            break;
        case kSetGlobalVolume:
            song.globalVolume = std::min<int32_t>(param, kMaximumGlobalVolume);
            channel.updateFlags |= kUpdateVolume;
            break;
        case kGlobalVolumeSlide:
            if (param != 0) song.globalVolumeSlide = param;
            break;
        case kEnvelopePosition:
            envelopePosition(context);
            break;
        case kPanSlide:
            if (param != 0) {
                channel.panSlideMemory = param;
                channel.updateFlags |= kUpdatePan;
            }
            break;
        case kMultiRetrig:
            if (param != 0) {
                channel.retrigVolumeMode = high(param);
                channel.retrigInterval = low(param);
            }
            break;
        case kTremor:
            if (param != 0) {
                channel.tremorOnTicks = uint8_t(high(param) + 1);
                channel.tremorOffTicks = uint8_t(low(param) + 1);
            }
            applyTremor(channel);
            break;
        case kExtraFinePorta:
            if (high(param) == 1) {
                if (low(param) != 0) channel.extraFineUpMemory = low(param);
                channel.period -= channel.extraFineUpMemory;
            } else if (high(param) == 2) {
                if (low(param) != 0) channel.extraFineDownMemory = low(param);
                channel.period += channel.extraFineDownMemory;
            }
            break;
        default:
            break;  // arpeggio and key off act elsewhere; unknown effects do nothing
    }
}

void effectLaterTick(const EffectContext& context) {
    Channel& channel = context.channel;
    Song& song = context.song;
    switch (context.cell.effect) {
        case kArpeggio:
            if (context.cell.parameter != 0) arpeggioStep(context);
            break;
        case kPortaUp:
            channel.periodOffset = 0;
            channel.period = std::max(kMinimumPortaPeriod, channel.period - channel.portaUpMemory * kPortaUnit);
            channel.updateFlags |= kUpdateFrequency;
            break;
        case kPortaDown:
            channel.periodOffset = 0;
            channel.period += channel.portaDownMemory * kPortaUnit;
            channel.updateFlags |= kUpdateFrequency;
            break;
        case kTonePorta:
            channel.periodOffset = 0;
            tonePortamento(channel);
            break;
        case kVibrato:
            applyVibrato(channel);
            advanceVibrato(channel);
            break;
        case kTonePortaVolumeSlide:
            channel.periodOffset = 0;
            tonePortamento(channel);
            volumeSlide(channel);
            break;
        case kVibratoVolumeSlide:
            applyVibrato(channel);
            advanceVibrato(channel);
            volumeSlide(channel);
            break;
        case kTremolo:
            applyTremolo(channel);
            break;
        case kVolumeSlide:
            volumeSlide(channel);
            break;
        case kExtended:
            extendedLaterTick(context);
            break;
        case kGlobalVolumeSlide:
            if (high(song.globalVolumeSlide) != 0) {
                song.globalVolume = std::min(kMaximumGlobalVolume, song.globalVolume + high(song.globalVolumeSlide));
            } else {
                song.globalVolume = std::max(0, song.globalVolume - low(song.globalVolumeSlide));
            }
            break;
        case kPanSlide:
            if (high(channel.panSlideMemory) != 0) {
                channel.pan = std::min(kMaximumPan, channel.pan + high(channel.panSlideMemory));
            } else {
                channel.pan = std::max(0, channel.pan - low(channel.panSlideMemory));
            }
            channel.updateFlags |= kUpdatePan;
            break;
        case kMultiRetrig:
            multiRetrig(context);
            break;
        case kTremor:
            applyTremor(channel);
            break;
        default:
            break;
    }
}

void tonePortamento(Channel& channel) {
    const int32_t step = channel.portaSpeed * kPortaUnit;
    if (channel.period < channel.portaTarget) {
        channel.period = std::min(channel.portaTarget, channel.period + step);
    } else if (channel.period > channel.portaTarget) {
        channel.period = std::max(channel.portaTarget, channel.period - step);
    }
    channel.updateFlags |= kUpdateFrequency;
}

void applyVibrato(Channel& channel) {
    const int32_t p = channel.vibratoPosition;
    int32_t v = 255;
    switch (channel.waveControl & 3) {
        case 0: v = sineTable(p); break;
        case 1: v = rampTable(p); break;
        default: break;
    }
    const int32_t d = ((v * channel.vibratoDepth) >> 7) * 4;
    channel.periodOffset = p >= 0 ? -d : d;
    channel.updateFlags |= kUpdateFrequency;
}

void advanceVibrato(Channel& channel) {
    channel.vibratoPosition = advancePosition(channel.vibratoPosition, channel.vibratoSpeed);
}

void applyTremolo(Channel& channel) {
    const int32_t p = channel.tremoloPosition;
    int32_t v = 255;
    switch ((channel.waveControl >> 4) & 3) {
        case 0: case 3: v = sineTable(p); break;
        case 1: v = rampTable(p); break;
        default: break;
    }
    const int32_t o = (v * channel.tremoloDepth) >> 6;
    if (p >= 0) {
        channel.volumeOffset = channel.volume + o > kMaximumVolume ? kMaximumVolume - channel.volume : o;
    } else {
        channel.volumeOffset = channel.volume - o < 0 ? -channel.volume : -o;
    }
    channel.tremoloPosition = advancePosition(channel.tremoloPosition, channel.tremoloSpeed);
    channel.updateFlags |= kUpdateVolume;
}

void applyTremor(Channel& channel) {
    if (channel.tremorCounter >= channel.tremorOnTicks) channel.volumeOffset = -channel.volume;
    channel.tremorCounter += 1;
    if (channel.tremorCounter == channel.tremorOnTicks + channel.tremorOffTicks) channel.tremorCounter = 0;
    channel.updateFlags |= kUpdateVolume;
}
