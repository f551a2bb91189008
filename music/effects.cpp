#include "music/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "music/envelope.h"
#include "music/mixer.h"
#include "music/periods.h"

namespace {

constexpr int32_t kMaximumPan = 255;
constexpr int32_t kMinimumPortaPeriod = 56;
constexpr int32_t kPortaUnit = 4;  // period units per step of a porta parameter
constexpr int32_t kHighestBreakRow = 63;
constexpr int32_t kFirstBpmParameter = 32;
constexpr int32_t kSampleOffsetUnit = 256;
constexpr int32_t kOscillatorSteps = 64;  // one period of vibrato and tremolo
constexpr uint8_t kVolumeColumnSetFirst = 0x10;  // volume 0
constexpr uint8_t kVolumeColumnSetLast = 0x50;   // volume 64
constexpr uint8_t kVolumeColumnSlideDown = 0x60;

constexpr uint8_t kAllNoteUpdates = kUpdateFrequency | kUpdateVolume | kUpdatePan | kUpdateStart;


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
    if (highNibble(memory) != 0) {
        volumeUp(channel, highNibble(memory));
    } else if (lowNibble(memory) != 0) {
        volumeDown(channel, lowNibble(memory));
    }
    channel.updateFlags |= kUpdateVolume;
}

// |sin| over a 64-step period, scaled to 0..256.
int32_t sineTable(int32_t position) {
    return int32_t(std::fabs(std::sin(position * 2 * kPi / kOscillatorSteps) * 256));
}

int32_t rampTable(int32_t position) {
    const int32_t v = (position & 31) * 8;
    return position < 0 ? 255 - v : v;
}

// Shape 0 sine, 1 ramp, any other a square.
int32_t waveLevel(int32_t position, int32_t shape) {
    switch (shape) {
        case 0: return sineTable(position);
        case 1: return rampTable(position);
        default: return 255;
    }
}

void advance(Oscillator& oscillator) {
    int32_t next = int8_t(uint8_t(oscillator.position + oscillator.speed));
    if (next > 31) next -= kOscillatorSteps;
    oscillator.position = int8_t(next);
}

// Speed from the high nibble and depth from the low one, each kept when 0.
void setOscillator(Oscillator& oscillator, uint8_t param) {
    if (highNibble(param) != 0) oscillator.speed = highNibble(param);
    if (lowNibble(param) != 0) oscillator.depth = lowNibble(param);
}

void laterVibrato(Channel& channel) {
    applyVibrato(channel);
    advanceVibrato(channel);
}

void arpeggioStep(const EffectContext& context) {
    Channel& channel = context.channel;
    const uint8_t param = context.cell.parameter;
    int32_t semitones = 0;
    switch (context.playback.tick % 3) {
        case 1: semitones = highNibble(param); break;
        case 2: semitones = lowNibble(param); break;
        default: break;
    }
    if (usesLinearTable(context.song)) {
        channel.periodOffset = semitones * kLinearPeriodsPerSemitone;
    } else {
        const int32_t finetune = *context.sound.finetune;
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
    const Envelope& envelope = context.sound.instrument->volumeEnvelope;
    if (envelope.type & kEnvelopeOn) setEnvelopePosition(envelope, context.channel.volumeEnvelope, context.cell.parameter);
}

void multiRetrig(const EffectContext& context) {
    Channel& channel = context.channel;
    if (channel.retrig.interval == 0 || context.playback.tick % channel.retrig.interval != 0) return;
    if (channel.retrig.volumeMode != 0) {
        int32_t v = channel.volume;
        const uint8_t mode = channel.retrig.volumeMode;
        // Modes 1-5 take 1, 2, 4, 8 or 16 away, 9-13 add as much; 8 keeps
        // the volume.
        const int32_t step = mode & 7;
        if (step >= 1 && step <= 5) {
            const int32_t amount = 1 << (step - 1);
            v += mode & 8 ? amount : -amount;
        }
        switch (mode) {
            case 6: v = v * 2 / 3; break;
            case 7: v = v / 2; break;
            case 14: v = v * 3 / 2; break;
            case 15: v = v * 2; break;
            default: break;
        }
        channel.volume = std::clamp(v, 0, kMaximumVolume);
        channel.updateFlags |= kUpdateVolume;
    }
    channel.updateFlags |= kUpdateStart;
}

void patternLoop(Channel& channel, Playback& playback, uint8_t x) {
    PatternLoop& loop = channel.patternLoop;
    if (x == 0) {
        loop.row = playback.row;
        return;
    }
    loop.count = loop.count == 0 ? x : loop.count - 1;
    if (loop.count != 0) playback.row = loop.row - 1;
}

// ---- First-tick and later-tick parts, one pair per effect. ----

using FirstTick = void (*)(const EffectContext& context, const RowStartState& before);
using LaterTick = void (*)(const EffectContext& context);

struct EffectHandler {
    FirstTick firstTick;  // null: nothing on the row's first tick
    LaterTick laterTick;  // null: nothing on its later ticks
};

void arpeggioLater(const EffectContext& c) {
    if (c.cell.parameter != 0) arpeggioStep(c);
}

void portaUpFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.channel.porta.upMemory = c.cell.parameter;
}

void portaUpLater(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.periodOffset = 0;
    channel.period = std::max(kMinimumPortaPeriod, channel.period - channel.porta.upMemory * kPortaUnit);
    channel.updateFlags |= kUpdateFrequency;
}

void portaDownFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.channel.porta.downMemory = c.cell.parameter;
}

void portaDownLater(const EffectContext& c) {
    Channel& channel = c.channel;
    channel.periodOffset = 0;
    channel.period += channel.porta.downMemory * kPortaUnit;
    channel.updateFlags |= kUpdateFrequency;
}

void tonePortaFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.channel.porta.speed = c.cell.parameter;
    c.channel.porta.target = c.channel.notePeriod;
    clearFlags(c.channel, kUpdateStart | kUpdateFrequency);
}

void tonePortaLater(const EffectContext& c) {
    c.channel.periodOffset = 0;
    tonePortamento(c.channel);
}

void vibratoFirst(const EffectContext& c, const RowStartState&) {
    setOscillator(c.channel.vibrato, c.cell.parameter);
    applyVibrato(c.channel);
}

void vibratoLater(const EffectContext& c) { laterVibrato(c.channel); }

void tonePortaVolumeSlideFirst(const EffectContext& c, const RowStartState&) {
    c.channel.porta.target = c.channel.notePeriod;
    if (c.cell.parameter != 0) c.channel.volumeSlideMemory = c.cell.parameter;
    clearFlags(c.channel, kUpdateStart | kUpdateFrequency);
}

void tonePortaVolumeSlideLater(const EffectContext& c) {
    tonePortaLater(c);
    volumeSlide(c.channel);
}

void vibratoVolumeSlideFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.channel.volumeSlideMemory = c.cell.parameter;
    applyVibrato(c.channel);
}

void vibratoVolumeSlideLater(const EffectContext& c) {
    laterVibrato(c.channel);
    volumeSlide(c.channel);
}

void tremoloFirst(const EffectContext& c, const RowStartState&) { setOscillator(c.channel.tremolo, c.cell.parameter); }

void tremoloLater(const EffectContext& c) { applyTremolo(c.channel); }

void setPanFirst(const EffectContext& c, const RowStartState&) {
    c.channel.pan = c.cell.parameter;
    c.channel.updateFlags |= kUpdatePan;
}

void sampleOffsetFirst(const EffectContext& c, const RowStartState&) { sampleOffset(c); }

void volumeSlideFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.channel.volumeSlideMemory = c.cell.parameter;
}

void volumeSlideLater(const EffectContext& c) { volumeSlide(c.channel); }

void positionJumpFirst(const EffectContext& c, const RowStartState&) {
    Playback& playback = c.playback;
    playback.nextOrder = c.cell.parameter < c.song.songLength ? c.cell.parameter : 0;
    playback.nextRow = 0;
}

void setVolumeFirst(const EffectContext& c, const RowStartState&) {
    c.channel.volume = c.cell.parameter;
    c.channel.updateFlags |= kUpdateVolume;
}

void patternBreakFirst(const EffectContext& c, const RowStartState&) {
    Playback& playback = c.playback;
    const int32_t row = highNibble(c.cell.parameter) * 10 + lowNibble(c.cell.parameter);
    playback.nextRow = row > kHighestBreakRow ? 0 : row;
    // A position jump earlier in the row keeps its order position.
    if (playback.nextOrder < 0) playback.nextOrder = playback.orderPosition + 1;
    if (playback.nextOrder >= c.song.songLength) playback.nextOrder = 0;
}

// E1x-EEx: the parameter's high nibble picks the command, the low one is x.

void finePortaUpFirst(const EffectContext& c, const RowStartState&) {
    const uint8_t x = lowNibble(c.cell.parameter);
    if (x != 0) c.channel.finePorta.upMemory = x;
    c.channel.period -= c.channel.finePorta.upMemory * kPortaUnit;
}

void finePortaDownFirst(const EffectContext& c, const RowStartState&) {
    const uint8_t x = lowNibble(c.cell.parameter);
    if (x != 0) c.channel.finePorta.downMemory = x;
    c.channel.period += c.channel.finePorta.downMemory * kPortaUnit;
}

void vibratoWaveformFirst(const EffectContext& c, const RowStartState&) {
    c.channel.vibrato.waveform = lowNibble(c.cell.parameter);
}

void finetuneFirst(const EffectContext& c, const RowStartState&) {
    // Kept as FT2 files expect of this player: 0..15, for good.
    *c.sound.finetune = int8_t(lowNibble(c.cell.parameter));
}

void patternLoopFirst(const EffectContext& c, const RowStartState&) {
    patternLoop(c.channel, c.playback, lowNibble(c.cell.parameter));
}

void tremoloWaveformFirst(const EffectContext& c, const RowStartState&) {
    c.channel.tremolo.waveform = lowNibble(c.cell.parameter);
}

void extendedSetPanFirst(const EffectContext& c, const RowStartState&) {
    c.channel.pan = lowNibble(c.cell.parameter) * 16;
    c.channel.updateFlags |= kUpdatePan;
}

void retriggerLater(const EffectContext& c) {
    const uint8_t x = lowNibble(c.cell.parameter);
    if (x != 0 && c.playback.tick % x == 0) c.channel.updateFlags |= kUpdateStart | kUpdateVolume | kUpdateFrequency;
}

void fineVolumeUpFirst(const EffectContext& c, const RowStartState&) {
    const uint8_t x = lowNibble(c.cell.parameter);
    if (x != 0) c.channel.fineVolumeMemory = x;
    volumeUp(c.channel, c.channel.fineVolumeMemory);
}

void fineVolumeDownFirst(const EffectContext& c, const RowStartState&) {
    const uint8_t x = lowNibble(c.cell.parameter);
    if (x != 0) c.channel.fineVolumeMemory = x;
    volumeDown(c.channel, c.channel.fineVolumeMemory);
}

void noteCutLater(const EffectContext& c) {
    if (c.playback.tick == lowNibble(c.cell.parameter)) {
        c.channel.volume = 0;
        c.channel.updateFlags |= kUpdateVolume;
    }
}

void noteDelayFirst(const EffectContext& c, const RowStartState& before) {
    Channel& channel = c.channel;
    channel.volume = before.volume;
    channel.period = before.period;
    channel.pan = before.pan;
    clearFlags(channel, kAllNoteUpdates);
}

void noteDelayLater(const EffectContext& c) {
    Channel& channel = c.channel;
    if (c.playback.tick != lowNibble(c.cell.parameter)) {
        clearFlags(channel, kAllNoteUpdates);
        return;
    }
    resetInstrument(channel, *c.sound.sample);
    channel.period = channel.notePeriod;
    channel.updateFlags |= kUpdateFrequency;
    if (c.cell.volume != 0) applyVolumeColumn(channel, c.cell.volume);
    channel.updateFlags |= kUpdateStart;
}

void patternDelayFirst(const EffectContext& c, const RowStartState&) {
    c.playback.patternDelay = lowNibble(c.cell.parameter) * c.playback.speed;
}

// Indexed by the high nibble; E0x, E3x and EFx do nothing.
constexpr std::array<EffectHandler, 16> kExtendedEffects = [] {
    std::array<EffectHandler, 16> table{};
    table[0x1] = {finePortaUpFirst, nullptr};
    table[0x2] = {finePortaDownFirst, nullptr};
    table[0x4] = {vibratoWaveformFirst, nullptr};
    table[0x5] = {finetuneFirst, nullptr};
    table[0x6] = {patternLoopFirst, nullptr};
    table[0x7] = {tremoloWaveformFirst, nullptr};
    table[0x8] = {extendedSetPanFirst, nullptr};
    table[0x9] = {nullptr, retriggerLater};
    table[0xA] = {fineVolumeUpFirst, nullptr};
    table[0xB] = {fineVolumeDownFirst, nullptr};
    table[0xC] = {nullptr, noteCutLater};
    table[0xD] = {noteDelayFirst, noteDelayLater};
    table[0xE] = {patternDelayFirst, nullptr};
    return table;
}();

void extendedFirst(const EffectContext& c, const RowStartState& before) {
    const FirstTick part = kExtendedEffects[highNibble(c.cell.parameter)].firstTick;
    if (part != nullptr) part(c, before);
}

void extendedLater(const EffectContext& c) {
    const LaterTick part = kExtendedEffects[highNibble(c.cell.parameter)].laterTick;
    if (part != nullptr) part(c);
}

void speedOrBpmFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter < kFirstBpmParameter) {
        c.playback.speed = c.cell.parameter;
    } else {
        c.playback.bpm = c.cell.parameter;  // frames per tick follow at the end of the row's first tick
    }
}

void setGlobalVolumeFirst(const EffectContext& c, const RowStartState&) {
    c.playback.globalVolume = std::min<int32_t>(c.cell.parameter, kMaximumVolume);
    c.channel.updateFlags |= kUpdateVolume;
}

void globalVolumeSlideFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) c.playback.globalVolumeSlide = c.cell.parameter;
}

void globalVolumeSlideLater(const EffectContext& c) {
    Playback& playback = c.playback;
    if (highNibble(playback.globalVolumeSlide) != 0) {
        playback.globalVolume = std::min(kMaximumVolume, playback.globalVolume + highNibble(playback.globalVolumeSlide));
    } else {
        playback.globalVolume = std::max(0, playback.globalVolume - lowNibble(playback.globalVolumeSlide));
    }
}

void envelopePositionFirst(const EffectContext& c, const RowStartState&) { envelopePosition(c); }

void panSlideFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) {
        c.channel.panSlideMemory = c.cell.parameter;
        c.channel.updateFlags |= kUpdatePan;
    }
}

void panSlideLater(const EffectContext& c) {
    Channel& channel = c.channel;
    if (highNibble(channel.panSlideMemory) != 0) {
        channel.pan = std::min(kMaximumPan, channel.pan + highNibble(channel.panSlideMemory));
    } else {
        channel.pan = std::max(0, channel.pan - lowNibble(channel.panSlideMemory));
    }
    channel.updateFlags |= kUpdatePan;
}

void multiRetrigFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) {
        c.channel.retrig.volumeMode = highNibble(c.cell.parameter);
        c.channel.retrig.interval = lowNibble(c.cell.parameter);
    }
}

void multiRetrigLater(const EffectContext& c) { multiRetrig(c); }

void tremorFirst(const EffectContext& c, const RowStartState&) {
    if (c.cell.parameter != 0) {
        c.channel.tremor.onTicks = uint8_t(highNibble(c.cell.parameter) + 1);
        c.channel.tremor.offTicks = uint8_t(lowNibble(c.cell.parameter) + 1);
    }
    applyTremor(c.channel);
}

void tremorLater(const EffectContext& c) { applyTremor(c.channel); }

constexpr uint8_t kExtraFinePortaUp = 1;
constexpr uint8_t kExtraFinePortaDown = 2;

void extraFinePortaFirst(const EffectContext& c, const RowStartState&) {
    Channel& channel = c.channel;
    const uint8_t param = c.cell.parameter;
    if (highNibble(param) == kExtraFinePortaUp) {
        if (lowNibble(param) != 0) channel.extraFinePorta.upMemory = lowNibble(param);
        channel.period -= channel.extraFinePorta.upMemory;
    } else if (highNibble(param) == kExtraFinePortaDown) {
        if (lowNibble(param) != 0) channel.extraFinePorta.downMemory = lowNibble(param);
        channel.period += channel.extraFinePorta.downMemory;
    }
}

// Indexed by effect number. Arpeggio's first tick and key off act in the
// sequencer; unknown effects do nothing.
constexpr int32_t kEffectCount = 36;
constexpr std::array<EffectHandler, kEffectCount> kEffects = [] {
    std::array<EffectHandler, kEffectCount> table{};
    table[kArpeggio] = {nullptr, arpeggioLater};
    table[kPortaUp] = {portaUpFirst, portaUpLater};
    table[kPortaDown] = {portaDownFirst, portaDownLater};
    table[kTonePorta] = {tonePortaFirst, tonePortaLater};
    table[kVibrato] = {vibratoFirst, vibratoLater};
    table[kTonePortaVolumeSlide] = {tonePortaVolumeSlideFirst, tonePortaVolumeSlideLater};
    table[kVibratoVolumeSlide] = {vibratoVolumeSlideFirst, vibratoVolumeSlideLater};
    table[kTremolo] = {tremoloFirst, tremoloLater};
    table[kSetPan] = {setPanFirst, nullptr};
    table[kSampleOffset] = {sampleOffsetFirst, nullptr};
    table[kVolumeSlide] = {volumeSlideFirst, volumeSlideLater};
    table[kPositionJump] = {positionJumpFirst, nullptr};
    table[kSetVolume] = {setVolumeFirst, nullptr};
    table[kPatternBreak] = {patternBreakFirst, nullptr};
    table[kExtended] = {extendedFirst, extendedLater};
    table[kSpeedOrBpm] = {speedOrBpmFirst, nullptr};
    table[kSetGlobalVolume] = {setGlobalVolumeFirst, nullptr};
    table[kGlobalVolumeSlide] = {globalVolumeSlideFirst, globalVolumeSlideLater};
    table[kEnvelopePosition] = {envelopePositionFirst, nullptr};
    table[kPanSlide] = {panSlideFirst, panSlideLater};
    table[kMultiRetrig] = {multiRetrigFirst, multiRetrigLater};
    table[kTremor] = {tremorFirst, tremorLater};
    table[kExtraFinePorta] = {extraFinePortaFirst, nullptr};
    return table;
}();

}  // namespace

void applyVolumeColumn(Channel& channel, uint8_t volume) {
    const uint8_t x = lowNibble(volume);
    switch (highNibble(volume)) {
        case 0x1: case 0x2: case 0x3: case 0x4:
            channel.volume = volume - 0x10;
            channel.updateFlags |= kUpdateVolume;
            break;
        case 0x5:
            if (volume == kVolumeColumnSetLast) {
                channel.volume = volume - 0x10;
                channel.updateFlags |= kUpdateVolume;
            }
            break;
        case 0x6: case 0x8: volumeDown(channel, x); break;
        case 0x7: case 0x9: volumeUp(channel, x); break;
        case 0xA: channel.vibrato.speed = x; break;
        case 0xB: channel.vibrato.depth = x; break;
        case 0xC:
            channel.pan = x * 16;
            channel.updateFlags |= kUpdatePan;
            break;
        case 0xD: slidePan(channel, -x); break;
        case 0xE: slidePan(channel, x); break;
        case 0xF:
            if (x != 0) channel.porta.speed = uint8_t(x * 16);
            channel.porta.target = channel.notePeriod;
            clearFlags(channel, kUpdateStart);
            break;
        default:
            break;
    }
}

void volumeColumnLaterTick(Channel& channel, uint8_t volume) {
    const uint8_t x = lowNibble(volume);
    switch (highNibble(volume)) {
        // The slides act on every tick as on the first.
        case 0x6: case 0x7: case 0xD: case 0xE: applyVolumeColumn(channel, volume); break;
        case 0xB:
            channel.vibrato.depth = x;
            laterVibrato(channel);
            break;
        case 0xF: tonePortamento(channel); break;
        default: break;
    }
}

bool effectActs(uint8_t effect, uint8_t parameter) {
    if (effect >= kEffectCount) return false;
    if (effect == kExtended) {
        const EffectHandler& handler = kExtendedEffects[highNibble(parameter)];
        return handler.firstTick != nullptr || handler.laterTick != nullptr;
    }
    if (effect == kExtraFinePorta) return highNibble(parameter) == kExtraFinePortaUp || highNibble(parameter) == kExtraFinePortaDown;
    // Arpeggio 000 is the empty effect column; key off acts in the sequencer.
    if (effect == kArpeggio) return parameter != 0;
    if (effect == kKeyOff) return true;
    return kEffects[effect].firstTick != nullptr || kEffects[effect].laterTick != nullptr;
}

bool volumeColumnActs(uint8_t volume) {
    // 0x10-0x50 set the volume, 0x60 on are the commands; the rest is empty.
    return (volume >= kVolumeColumnSetFirst && volume <= kVolumeColumnSetLast) || volume >= kVolumeColumnSlideDown;
}

void effectFirstTick(const EffectContext& context, const RowStartState& before) {
    if (context.cell.effect >= kEffectCount) return;
    const FirstTick part = kEffects[context.cell.effect].firstTick;
    if (part != nullptr) part(context, before);
}

void effectLaterTick(const EffectContext& context) {
    if (context.cell.effect >= kEffectCount) return;
    const LaterTick part = kEffects[context.cell.effect].laterTick;
    if (part != nullptr) part(context);
}

void tonePortamento(Channel& channel) {
    const int32_t step = channel.porta.speed * kPortaUnit;
    const int32_t target = channel.porta.target;
    if (channel.period < target) {
        channel.period = std::min(target, channel.period + step);
    } else if (channel.period > target) {
        channel.period = std::max(target, channel.period - step);
    }
    channel.updateFlags |= kUpdateFrequency;
}

void applyVibrato(Channel& channel) {
    const int32_t p = channel.vibrato.position;
    const int32_t v = waveLevel(p, channel.vibrato.waveform & 3);
    const int32_t d = ((v * channel.vibrato.depth) >> 7) * 4;
    channel.periodOffset = p >= 0 ? -d : d;
    channel.updateFlags |= kUpdateFrequency;
}

void advanceVibrato(Channel& channel) {
    advance(channel.vibrato);
}

void applyTremolo(Channel& channel) {
    const int32_t p = channel.tremolo.position;
    const int32_t shape = channel.tremolo.waveform & 3;
    // The tremolo's waveform 3 is the sine again.
    const int32_t v = waveLevel(p, shape == 3 ? 0 : shape);
    const int32_t o = (v * channel.tremolo.depth) >> 6;
    if (p >= 0) {
        channel.volumeOffset = channel.volume + o > kMaximumVolume ? kMaximumVolume - channel.volume : o;
    } else {
        channel.volumeOffset = channel.volume - o < 0 ? -channel.volume : -o;
    }
    advance(channel.tremolo);
    channel.updateFlags |= kUpdateVolume;
}

void applyTremor(Channel& channel) {
    TremorState& tremor = channel.tremor;
    if (tremor.counter >= tremor.onTicks) channel.volumeOffset = -channel.volume;
    tremor.counter += 1;
    if (tremor.counter == tremor.onTicks + tremor.offTicks) tremor.counter = 0;
    channel.updateFlags |= kUpdateVolume;
}
