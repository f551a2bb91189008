#pragma once

#include <cstdint>

#include "music/song.h"

struct Voice;

// Channel::updateFlags: what updateVoice pushes to the voice this tick.
inline constexpr uint8_t kUpdateFrequency = 1;
inline constexpr uint8_t kUpdateVolume = 2;
inline constexpr uint8_t kUpdatePan = 4;
inline constexpr uint8_t kUpdateStart = 8;
inline constexpr uint8_t kUpdateResetPosition = 32;

// The playing state of one pattern channel, with the effect memories.
struct Channel {
    uint8_t note;  // last note, 0-based
    uint8_t updateFlags;
    Voice* voice;  // slot k or k + 32; changes at note starts
    int32_t period;
    int32_t volume;  // 0..64; the set-volume command can put up to 255 here
    int32_t pan;     // 0..255
    int32_t volumeOffset;  // tremolo or tremor change for this tick
    int32_t periodOffset;  // vibrato, arpeggio and auto-vibrato change for this tick
    int32_t volumeEnvelopeTick;
    int32_t volumeEnvelopePoint;
    int32_t volumeEnvelopeAccumulator;  // value x 65536
    int32_t volumeEnvelopeValue;        // 0..64
    int32_t volumeEnvelopeDelta;
    uint8_t volumeEnvelopeEnded;
    int32_t panningEnvelopeTick;
    int32_t panningEnvelopePoint;
    int32_t panningEnvelopeAccumulator;
    int32_t panningEnvelopeValue;  // 0..64, 32 = centre
    int32_t panningEnvelopeDelta;
    uint8_t panningEnvelopeEnded;
    int32_t fadeoutVolume;  // 65536 = full
    int32_t autoVibratoPosition;
    int32_t autoVibratoTicks;
    uint8_t keyOff;
    uint8_t instrument;  // 0-based
    uint8_t realNote;    // note + the sample's relative note, 0-based
    int32_t notePeriod;  // period of the last note read; the tone portamento target
    uint8_t lastEffect;
    int32_t sampleOffsetMemory;
    uint8_t portaDownMemory, portaUpMemory, extraFineDownMemory, extraFineUpMemory;
    uint8_t volumeSlideMemory, panSlideMemory;
    uint8_t retrigVolumeMode, retrigInterval;
    int32_t portaTarget;
    uint8_t portaSpeed;
    int8_t vibratoPosition;  // -32..31
    uint8_t vibratoSpeed, vibratoDepth;
    int8_t tremoloPosition;  // -32..31
    uint8_t tremoloSpeed, tremoloDepth;
    uint8_t tremorCounter, tremorOnTicks, tremorOffTicks;
    int32_t loopRow, loopCount;
    uint8_t waveControl;  // low nibble vibrato waveform, high nibble tremolo waveform
    uint8_t fineVolumeMemory, finePortaUpMemory, finePortaDownMemory;
};

extern Channel channels[kMaxChannels];

// The instrument and sample a channel plays on this tick, looked up afresh
// from its instrument and note.
struct ChannelSound {
    const Instrument* instrument;
    Sample* sample;  // E5x changes the finetune of the record itself
};
ChannelSound lookUpSound(const Song& song, const Channel& channel);
