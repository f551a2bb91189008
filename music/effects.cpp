/*
 * Carries out the tracker's effect and volume columns on one channel. effectActs and
 * volumeColumnActs tell which cells do anything. effectFirstTick handles a row's first tick: it
 * stores parameters in the channel's effect memories and makes the one-time changes.
 * effectLaterTick runs the slides, oscillators and retriggers on each later tick, and
 * applyVolumeColumn and volumeColumnLaterTick do the same for the volume column. Every change goes
 * into Channel fields or Playback and raises the matching updateFlags bits; a cleared kUpdateStart
 * or kUpdateFrequency holds back a note start or a pitch change.
 */
#include "music/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/envelope.h"
#include "music/mixer.h"
#include "music/periods.h"

namespace {

// Upper limit of the Pxy pan slide; the volume column's pan slide has no limit.
constexpr int32_t kMaximumPan = 255;
// Lowest period a 1xx slide reaches; 2xx has no upper limit.
constexpr int32_t kMinimumPortaPeriod = 56;
constexpr int32_t kPortaUnit = 4;  // period units per step of a porta parameter
// A Dxx row above 63 goes to row 0 instead.
constexpr int32_t kHighestBreakRow = 63;
// Fxx below 32 sets ticks per row, 32 and up sets the BPM.
constexpr int32_t kFirstBpmParameter = 32;
// 9xx moves the start by the parameter times 256; 9x20 starts at 8192.
constexpr int32_t kSampleOffsetUnit = 256;
constexpr int32_t kOscillatorSteps = 64;  // one period of vibrato and tremolo
constexpr uint8_t kVolumeColumnSetFirst = 0x10;  // volume 0
constexpr uint8_t kVolumeColumnSetLast = 0x50;   // volume 64
constexpr uint8_t kVolumeColumnSlideDown = 0x60;

// The bits a note start raises; tone portamento and note delay clear some or all of them so the
// voice is not restarted.
constexpr uint8_t kAllNoteUpdates = kUpdateFrequency | kUpdateVolume | kUpdatePan | kUpdateStart;


// The complement is narrowed to uint8_t so only the named bits are cleared.
void clearFlags(Channel& channel, uint8_t flags) { channel.updateFlags &= uint8_t(~flags); }

// The volume column's pan slides have no limit here; the voice's pan is
// clamped when it is set.
void slidePan(Channel& channel, int32_t delta) {
    channel.pan += delta;
    channel.updateFlags |= kUpdatePan;
}

// Never goes below 0.
void volumeDown(Channel& channel, int32_t amount) {
    channel.volume = std::max(0, channel.volume - amount);
    channel.updateFlags |= kUpdateVolume;
}

// Never goes above kMaximumVolume.
void volumeUp(Channel& channel, int32_t amount) {
    channel.volume = std::min(kMaximumVolume, channel.volume + amount);
    channel.updateFlags |= kUpdateVolume;
}

// The high nibble wins: memory 0x34 slides up by 3 and ignores the 4. A memory of 0 changes
// nothing but still flags the volume.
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

// Positions 0..31 climb 0..248 in steps of 8. For negative positions, & 31 keeps the low five
// bits, so -32 gives 255 and -1 gives 255 - 248 = 7.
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

// The position steps by speed and folds back into -32..31, for example 30 + 5 = 35 becomes -29.
// Speeds come from a nibble, so the sum stays below 128 and the int8_t cast does not wrap.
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

// Applies the offset at the current position, then steps it, so the next tick uses the next
// position.
void laterVibrato(Channel& channel) {
    applyVibrato(channel);
    advanceVibrato(channel);
}

// periodOffset is rebuilt each tick from tick % 3: the base note, then +x, then +y semitones. For
// 037 on tick 4 (4 % 3 = 1) the note rises 3 semitones, and tick 3 gives offset 0.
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
        // The running finetune, so an earlier E5x on this sample counts here too.
        const int32_t finetune = *context.sound.finetune;
        // Amiga periods are not linear in semitones, so the offset is the difference of two table
        // lookups.
        channel.periodOffset =
            amigaPeriod(channel.realNote + semitones, finetune) - amigaPeriod(channel.realNote, finetune);
    }
    channel.updateFlags |= kUpdateFrequency;
}

void sampleOffset(const EffectContext& context) {
    Channel& channel = context.channel;
    if (context.cell.parameter != 0) channel.sampleOffsetMemory = context.cell.parameter;
    // Parameter 0 reuses the last offset; the widening keeps memory times 256 from overflowing.
    const uint32_t offset = uint32_t(channel.sampleOffsetMemory) * kSampleOffsetUnit;
    const Sample& sample = *context.sound.sample;
    // The end is summed in 64 bits so loopStart plus loopLength cannot wrap.
    if (uint64_t(offset) >= uint64_t(sample.loopStart) + sample.loopLength) {
        // Past the end: the note does not start; the old sample restarts.
        clearFlags(channel, kUpdateStart);
        channel.updateFlags |= kUpdateResetPosition;
    } else {
        // Writes straight to the voice, so channel.voice must already be set for this note.
        channel.voice->startOffset = offset;
    }
}

void envelopePosition(const EffectContext& context) {
    const Envelope& envelope = context.sound.instrument->volumeEnvelope;
    // Lxx does nothing unless the instrument's volume envelope is switched on.
    if (envelope.type & kEnvelopeOn) setEnvelopePosition(envelope, context.channel.volumeEnvelope, context.cell.parameter);
}

void multiRetrig(const EffectContext& context) {
    Channel& channel = context.channel;
    // An interval of 0 never retriggers; interval 3 retriggers on ticks 3, 6, 9 and so on. Volume
    // mode 0 retriggers without touching the volume.
    if (channel.retrig.interval == 0 || context.playback.tick % channel.retrig.interval != 0) return;
    if (channel.retrig.volumeMode != 0) {
        int32_t v = channel.volume;
        const uint8_t mode = channel.retrig.volumeMode;
        // Modes 1-5 take 1, 2, 4, 8 or 16 away, 9-13 add as much; 8 keeps
        // the volume.
        const int32_t step = mode & 7;
        if (step >= 1 && step <= 5) {
            // Mode 0xB has step 3, so the amount is 1 << 2 = 4, and because bit 8 is set it adds
            // 4. Mode 6 has step 6, so only the switch below applies.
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
    // Every retrigger raises the start flag, whatever the volume mode.
    channel.updateFlags |= kUpdateStart;
}

// E60 marks the current row. With E62, the first arrival sets count 2 and jumps; the next leaves 1
// and jumps; the next leaves 0 and falls through. The body plays three times, and the count is
// back at 0 for the next E62.
void patternLoop(Channel& channel, Playback& playback, uint8_t x) {
    PatternLoop& loop = channel.patternLoop;
    if (x == 0) {
        loop.row = playback.row;
        return;
    }
    loop.count = loop.count == 0 ? x : loop.count - 1;
    if (loop.count != 0) playback.row = loop.row - 1;
}

// Sets `memory` to a non-zero parameter; 0 keeps the last one.
void remember(uint8_t& memory, uint8_t parameter) {
    if (parameter != 0) memory = parameter;
}

// The extended commands (E1x-EEx): the parameter's high nibble picks the
// command, the low one is x. E0x, E3x and EFx do nothing.
constexpr uint16_t kActingExtendedCommands = 0x7FF6;

enum ExtendedCommand : uint8_t {
    kFinePortaUp = 0x1,
    kFinePortaDown = 0x2,
    kVibratoWaveform = 0x4,
    kSetFinetune = 0x5,
    kPatternLoop = 0x6,
    kTremoloWaveform = 0x7,
    kExtendedSetPan = 0x8,
    kRetrigger = 0x9,
    kFineVolumeUp = 0xA,
    kFineVolumeDown = 0xB,
    kNoteCut = 0xC,
    kNoteDelay = 0xD,
    kPatternDelay = 0xE,
};

// before holds the channel as it was at the row's start. EDx uses it to undo what this row's note
// and instrument already set, so they take effect only on tick x.
void extendedFirst(const EffectContext& c, const RowStartState& before) {
    Channel& channel = c.channel;
    const uint8_t x = lowNibble(c.cell.parameter);
    switch (highNibble(c.cell.parameter)) {
        case kFinePortaUp:
            remember(channel.finePorta.upMemory, x);
            // E1x has no lower limit, unlike the 1xx slide, and is applied once, on this tick
            // only.
            channel.period -= channel.finePorta.upMemory * kPortaUnit;
            break;
        case kFinePortaDown:
            remember(channel.finePorta.downMemory, x);
            channel.period += channel.finePorta.downMemory * kPortaUnit;
            break;
        // The whole nibble is stored, so E44 selects sine and keeps the position at note starts.
        case kVibratoWaveform: channel.vibrato.waveform = x; break;
        // Kept as FT2 files expect of this player: 0..15, for good.
        case kSetFinetune: *c.sound.finetune = int8_t(x); break;
        case kPatternLoop: patternLoop(channel, c.playback, x); break;
        case kTremoloWaveform: channel.tremolo.waveform = x; break;
        case kExtendedSetPan:
            // x times 16, so E8F gives 240, never 255.
            channel.pan = x * 16;
            channel.updateFlags |= kUpdatePan;
            break;
        case kFineVolumeUp:
            remember(channel.fineVolumeMemory, x);
            volumeUp(channel, channel.fineVolumeMemory);
            break;
        case kFineVolumeDown:
            remember(channel.fineVolumeMemory, x);
            volumeDown(channel, channel.fineVolumeMemory);
            break;
        case kNoteDelay:
            channel.volume = before.volume;
            channel.period = before.period;
            channel.pan = before.pan;
            // Without these flags the voice is neither started nor changed on the first tick.
            clearFlags(channel, kAllNoteUpdates);
            break;
        // Counted in ticks: EE2 at speed 6 holds for 12 ticks.
        case kPatternDelay: c.playback.patternDelay = x * c.playback.speed; break;
        default: break;
    }
}

// Runs on the later ticks of a row for E9x, ECx and EDx; the others act only on the first tick.
void extendedLater(const EffectContext& c) {
    Channel& channel = c.channel;
    const uint8_t x = lowNibble(c.cell.parameter);
    switch (highNibble(c.cell.parameter)) {
        case kRetrigger:
            // E90 never retriggers.
            if (x != 0 && c.playback.tick % x == 0) channel.updateFlags |= kUpdateStart | kUpdateVolume | kUpdateFrequency;
            break;
        case kNoteCut:
            // Zero volume stays on the channel after the cut; the note keeps playing, silenced.
            if (c.playback.tick == x) {
                channel.volume = 0;
                channel.updateFlags |= kUpdateVolume;
            }
            break;
        case kNoteDelay:
            if (c.playback.tick != x) {
                // Cleared on every tick before x, so nothing a tick raises starts the note early.
                clearFlags(channel, kAllNoteUpdates);
                break;
            }
            // On tick x the delayed note gets the full new-instrument reset, its own period and
            // this cell's volume column, then starts.
            resetInstrument(channel, *c.sound.sample);
            channel.period = channel.notePeriod;
            channel.updateFlags |= kUpdateFrequency;
            if (c.cell.volume != 0) applyVolumeColumn(channel, c.cell.volume);
            channel.updateFlags |= kUpdateStart;
            break;
        default: break;
    }
}

// High nibbles of the Xxy parameter; any other high nibble does nothing.
constexpr uint8_t kExtraFinePortaUp = 1;
constexpr uint8_t kExtraFinePortaDown = 2;

// The effects with a first-tick or a later-tick part, a bit per effect
// number. Arpeggio's first tick and key off act in the sequencer; unknown
// effects do nothing.
constexpr int32_t kEffectCount = 36;
// Built at compile time, with bit n set for each listed effect number n.
constexpr uint64_t kActingEffects = [] {
    uint64_t mask = 0;
    for (const uint8_t effect :
         {kArpeggio, kPortaUp, kPortaDown, kTonePorta, kVibrato, kTonePortaVolumeSlide, kVibratoVolumeSlide, kTremolo,
          kSetPan, kSampleOffset, kVolumeSlide, kPositionJump, kSetVolume, kPatternBreak, kExtended, kSpeedOrBpm,
          kSetGlobalVolume, kGlobalVolumeSlide, kEnvelopePosition, kPanSlide, kMultiRetrig, kTremor, kExtraFinePorta}) {
        mask |= uint64_t(1) << effect;
    }
    return mask;
}();

}  // namespace

// For example, 0x35 sets volume 0x25 = 37. 0x10-0x4F set 0..63, 0x50 sets 64 and 0x51-0x5F do
// nothing. 0x8x and 0x9x are the fine slides: they act once, because volumeColumnLaterTick repeats
// only 0x6x, 0x7x, 0xDx and 0xEx.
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
            // Speed is x times 16, and 0 keeps the last speed. F2 gives 32, which tonePortamento
            // turns into 128 period units per tick.
            if (x != 0) channel.porta.speed = uint8_t(x * 16);
            channel.porta.target = channel.notePeriod;
            // Only the start is held back; the frequency flag stays, unlike 3xx.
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
        // Bx sets the depth again and runs the vibrato with the speed already stored; Ax only
        // stores a speed and has no later-tick part.
        case 0xB:
            channel.vibrato.depth = x;
            laterVibrato(channel);
            break;
        case 0xF: tonePortamento(channel); break;
        default: break;
    }
}

// The range check comes first. E and X are decided by their parameter's high nibble, and arpeggio
// and key off by the rules below. Any other known effect acts when its bit is in kActingEffects.
bool effectActs(uint8_t effect, uint8_t parameter) {
    if (effect >= kEffectCount) return false;
    if (effect == kExtended) return (kActingExtendedCommands >> highNibble(parameter)) & 1;
    if (effect == kExtraFinePorta) return highNibble(parameter) == kExtraFinePortaUp || highNibble(parameter) == kExtraFinePortaDown;
    // Arpeggio 000 is the empty effect column; key off acts in the sequencer.
    if (effect == kArpeggio) return parameter != 0;
    if (effect == kKeyOff) return true;
    return (kActingEffects >> effect) & 1;
}

bool volumeColumnActs(uint8_t volume) {
    // 0x10-0x50 set the volume, 0x60 on are the commands; the rest is empty.
    return (volume >= kVolumeColumnSetFirst && volume <= kVolumeColumnSetLast) || volume >= kVolumeColumnSlideDown;
}

void effectFirstTick(const EffectContext& c, const RowStartState& before) {
    Channel& channel = c.channel;
    Playback& playback = c.playback;
    const uint8_t param = c.cell.parameter;
    switch (c.cell.effect) {
        case kPortaUp: remember(channel.porta.upMemory, param); break;
        case kPortaDown: remember(channel.porta.downMemory, param); break;
        // 3xx moves toward the row's note rather than starting it, so both the start and the
        // frequency flag are dropped.
        case kTonePorta:
            remember(channel.porta.speed, param);
            channel.porta.target = channel.notePeriod;
            clearFlags(channel, kUpdateStart | kUpdateFrequency);
            break;
        case kVibrato:
            setOscillator(channel.vibrato, param);
            applyVibrato(channel);
            break;
        // 5xx takes its porta speed from memory; its parameter goes to the volume slide memory.
        case kTonePortaVolumeSlide:
            channel.porta.target = channel.notePeriod;
            remember(channel.volumeSlideMemory, param);
            clearFlags(channel, kUpdateStart | kUpdateFrequency);
            break;
        case kVibratoVolumeSlide:
            remember(channel.volumeSlideMemory, param);
            applyVibrato(channel);
            break;
        case kTremolo: setOscillator(channel.tremolo, param); break;
        case kSetPan:
            // The full byte, 0..255, unlike E8x's steps of 16.
            channel.pan = param;
            channel.updateFlags |= kUpdatePan;
            break;
        case kSampleOffset: sampleOffset(c); break;
        case kVolumeSlide: remember(channel.volumeSlideMemory, param); break;
        case kPositionJump:
            // A jump past the song's length goes to order 0.
            playback.nextOrder = param < c.song.songLength ? param : 0;
            playback.nextRow = 0;
            break;
        case kSetVolume:
            channel.volume = param;
            channel.updateFlags |= kUpdateVolume;
            break;
        case kPatternBreak: {
            // The parameter is read as two decimal digits: D32 gives row 32, D1A gives 1*10+10 =
            // 20, and D64 gives 64, which goes to row 0.
            const int32_t row = highNibble(param) * 10 + lowNibble(param);
            playback.nextRow = row > kHighestBreakRow ? 0 : row;
            // A position jump earlier in the row keeps its order position.
            if (playback.nextOrder < 0) playback.nextOrder = playback.orderPosition + 1;
            if (playback.nextOrder >= c.song.songLength) playback.nextOrder = 0;
            break;
        }
        case kExtended: extendedFirst(c, before); break;
        case kSpeedOrBpm:
            if (param < kFirstBpmParameter) {
                playback.speed = param;
            } else {
                playback.bpm = param;  // frames per tick follow at the end of the row's first tick
            }
            break;
        case kSetGlobalVolume:
            playback.globalVolume = std::min<int32_t>(param, kMaximumVolume);
            channel.updateFlags |= kUpdateVolume;
            break;
        case kGlobalVolumeSlide: remember(playback.globalVolumeSlide, param); break;
        case kEnvelopePosition: envelopePosition(c); break;
        case kPanSlide:
            // P00 keeps the last slide and raises no flag on this tick.
            if (param != 0) {
                channel.panSlideMemory = param;
                channel.updateFlags |= kUpdatePan;
            }
            break;
        case kMultiRetrig:
            if (param != 0) {
                channel.retrig.volumeMode = highNibble(param);
                channel.retrig.interval = lowNibble(param);
            }
            break;
        case kTremor:
            if (param != 0) {
                // Each nibble plus 1: T23 is 3 ticks on and 4 off.
                channel.tremor.onTicks = uint8_t(highNibble(param) + 1);
                channel.tremor.offTicks = uint8_t(lowNibble(param) + 1);
            }
            applyTremor(channel);
            break;
        case kExtraFinePorta:
            if (highNibble(param) == kExtraFinePortaUp) {
                remember(channel.extraFinePorta.upMemory, lowNibble(param));
                // X1x and X2x move the period by x itself, a quarter of E1x's step.
                channel.period -= channel.extraFinePorta.upMemory;
            } else if (highNibble(param) == kExtraFinePortaDown) {
                remember(channel.extraFinePorta.downMemory, lowNibble(param));
                channel.period += channel.extraFinePorta.downMemory;
            }
            break;
        default: break;
    }
}

// The slides zero periodOffset, so a vibrato or arpeggio offset from earlier ticks no longer
// applies.
void effectLaterTick(const EffectContext& c) {
    Channel& channel = c.channel;
    switch (c.cell.effect) {
        case kArpeggio:
            if (c.cell.parameter != 0) arpeggioStep(c);
            break;
        case kPortaUp:
            channel.periodOffset = 0;
            // 1xx lowers the period by memory times 4 each tick, so 08 takes off 32, never going
            // below 56.
            channel.period = std::max(kMinimumPortaPeriod, channel.period - channel.porta.upMemory * kPortaUnit);
            channel.updateFlags |= kUpdateFrequency;
            break;
        case kPortaDown:
            channel.periodOffset = 0;
            channel.period += channel.porta.downMemory * kPortaUnit;
            channel.updateFlags |= kUpdateFrequency;
            break;
        case kTonePorta:
            channel.periodOffset = 0;
            tonePortamento(channel);
            break;
        case kVibrato: laterVibrato(channel); break;
        case kTonePortaVolumeSlide:
            channel.periodOffset = 0;
            tonePortamento(channel);
            volumeSlide(channel);
            break;
        case kVibratoVolumeSlide:
            laterVibrato(channel);
            volumeSlide(channel);
            break;
        case kTremolo: applyTremolo(channel); break;
        case kVolumeSlide: volumeSlide(channel); break;
        case kExtended: extendedLater(c); break;
        case kGlobalVolumeSlide: {
            Playback& playback = c.playback;
            // The high nibble wins, as in volumeSlide; only H0y slides down.
            if (highNibble(playback.globalVolumeSlide) != 0) {
                playback.globalVolume =
                    std::min(kMaximumVolume, playback.globalVolume + highNibble(playback.globalVolumeSlide));
            } else {
                playback.globalVolume = std::max(0, playback.globalVolume - lowNibble(playback.globalVolumeSlide));
            }
            break;
        }
        case kPanSlide:
            // Unlike the volume column's pan slides, this one is kept within 0..255.
            if (highNibble(channel.panSlideMemory) != 0) {
                channel.pan = std::min(kMaximumPan, channel.pan + highNibble(channel.panSlideMemory));
            } else {
                channel.pan = std::max(0, channel.pan - lowNibble(channel.panSlideMemory));
            }
            channel.updateFlags |= kUpdatePan;
            break;
        case kMultiRetrig: multiRetrig(c); break;
        case kTremor: applyTremor(channel); break;
        default: break;
    }
}

// Moves the period toward the target by speed times 4 without overshooting. With period 400,
// target 428 and speed 8 the step is 32, so the period stops at 428. The frequency flag is raised
// even when the period is already at the target.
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
    // & 3 drops the keep-position bit. Shapes 2 and 3 fall to waveLevel's square.
    const int32_t v = waveLevel(p, channel.vibrato.waveform & 3);
    // Position 16, depth 8: v = 256, so (2048 >> 7) * 4 = 64. Positive positions lower the period
    // by it and negative ones raise it.
    const int32_t d = ((v * channel.vibrato.depth) >> 7) * 4;
    channel.periodOffset = p >= 0 ? -d : d;
    channel.updateFlags |= kUpdateFrequency;
}

void advanceVibrato(Channel& channel) {
    advance(channel.vibrato);
}

// Unlike applyVibrato, this advances the position itself after each use.
void applyTremolo(Channel& channel) {
    const int32_t p = channel.tremolo.position;
    const int32_t shape = channel.tremolo.waveform & 3;
    // The tremolo's waveform 3 is the sine again.
    const int32_t v = waveLevel(p, shape == 3 ? 0 : shape);
    // The offset is cut so that volume plus offset stays within 0..kMaximumVolume. For example, v
    // = 256 and depth 4 give 16.
    const int32_t o = (v * channel.tremolo.depth) >> 6;
    if (p >= 0) {
        channel.volumeOffset = channel.volume + o > kMaximumVolume ? kMaximumVolume - channel.volume : o;
    } else {
        channel.volumeOffset = channel.volume - o < 0 ? -channel.volume : -o;
    }
    advance(channel.tremolo);
    channel.updateFlags |= kUpdateVolume;
}

// With T23 the counter runs 0..6: ticks 0-2 keep the volume, 3-6 silence it, and it wraps at 7.
// With onTicks and offTicks both 0, every tick is silenced.
void applyTremor(Channel& channel) {
    TremorState& tremor = channel.tremor;
    if (tremor.counter >= tremor.onTicks) channel.volumeOffset = -channel.volume;
    tremor.counter += 1;
    if (tremor.counter == tremor.onTicks + tremor.offTicks) tremor.counter = 0;
    channel.updateFlags |= kUpdateVolume;
}
