#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/sequencer.h"
#include "music/song.h"

// The volume column and the effect commands: a first-tick part, run on the
// row's first tick, and a later-tick part, run on the other ticks of the
// row. They change channel and song state and ask for voice updates
// through the channel's update flags.

// Effect numbers, XM numbering (A = 10 ... Z = 35).
enum Effect : uint8_t {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kTonePortaVolumeSlide = 0x5,
    kVibratoVolumeSlide = 0x6,
    kTremolo = 0x7,
    kSetPan = 0x8,
    kSampleOffset = 0x9,
    kVolumeSlide = 0xA,
    kPositionJump = 0xB,
    kSetVolume = 0xC,
    kPatternBreak = 0xD,
    kExtended = 0xE,
    kSpeedOrBpm = 0xF,
    kSetGlobalVolume = 16,    // G
    kGlobalVolumeSlide = 17,  // H
    kKeyOff = 20,             // K
    kEnvelopePosition = 21,   // L
    kPanSlide = 25,           // P
    kMultiRetrig = 27,        // R
    kTremor = 29,             // T
    kExtraFinePorta = 33,     // X
};

// A parameter's or volume column byte's nibbles: the command and its x.
inline uint8_t highNibble(uint8_t value) { return value >> 4; }
inline uint8_t lowNibble(uint8_t value) { return value & 0x0F; }

// What the row's first tick saw before the row changed anything: the note delay
// command puts it back.
struct RowStartState {
    int32_t volume;
    int32_t period;
    int32_t pan;
};

// Everything an effect part works on.
struct EffectContext {
    Channel& channel;
    const PatternCell& cell;
    const ChannelSound& sound;
    const Song& song;
    Playback& playback;
};

void applyVolumeColumn(Channel& channel, uint8_t volume);
void volumeColumnLaterTick(Channel& channel, uint8_t volume);
void effectFirstTick(const EffectContext& context, const RowStartState& before);
void effectLaterTick(const EffectContext& context);

// Whether the player does anything for an effect (with its parameter's high
// nibble for E and X) or a volume column byte: the commands it leaves out
// are told apart from the ones it plays.
bool effectActs(uint8_t effect, uint8_t parameter);
bool volumeColumnActs(uint8_t volume);

void tonePortamento(Channel& channel);
void applyVibrato(Channel& channel);
void advanceVibrato(Channel& channel);
void applyTremolo(Channel& channel);
void applyTremor(Channel& channel);
