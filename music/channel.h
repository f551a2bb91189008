#pragma once

#include <cstdint>
#include <vector>

#include "music/envelope.h"
#include "music/song.h"

struct Voice;

// Channel::updateFlags: what updateVoice pushes to the voice this tick.
inline constexpr uint8_t kUpdateFrequency = 1;
inline constexpr uint8_t kUpdateVolume = 2;
inline constexpr uint8_t kUpdatePan = 4;
inline constexpr uint8_t kUpdateStart = 8;
inline constexpr uint8_t kUpdateResetPosition = 32;

// The panning envelope's value for no change of the channel's pan.
inline constexpr int32_t kPanningCentre = 32;

// Vibrato or tremolo: a waveform run through a 64-step period.
struct Oscillator {
    int8_t position;   // -32..31
    uint8_t speed;
    uint8_t depth;
    uint8_t waveform;  // 0 sine, 1 ramp, 2 square (3 sine for tremolo); +4 keeps the position at note starts
};

struct AutoVibrato {
    int32_t position;  // 0..255
    int32_t ticks;     // so far, capped at the instrument's sweep
};

// Effect memories, a record per effect family; a parameter of 0 reuses them.
struct PortaMemory {
    uint8_t upMemory, downMemory;  // 1xx, 2xx
    int32_t target;                // 3xx, 5xx and the volume column's Fx: the period slid to
    uint8_t speed;
};

struct FinePortaMemory {
    uint8_t upMemory, downMemory;
};

struct RetrigMemory {
    uint8_t volumeMode, interval;
};

struct TremorState {
    uint8_t counter, onTicks, offTicks;
};

struct PatternLoop {
    int32_t row, count;
};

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
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    int32_t fadeoutVolume;  // kFixedOne = full
    AutoVibrato autoVibrato;
    uint8_t keyOff;
    uint8_t instrument;  // 0-based
    uint8_t realNote;    // note + the sample's relative note, 0-based
    int32_t notePeriod;  // period of the last note read; the tone portamento target
    uint8_t lastEffect;
    int32_t sampleOffsetMemory;
    PortaMemory porta;
    FinePortaMemory finePorta;       // E1x, E2x
    FinePortaMemory extraFinePorta;  // X1x, X2x
    uint8_t volumeSlideMemory, fineVolumeMemory, panSlideMemory;
    RetrigMemory retrig;
    Oscillator vibrato;
    Oscillator tremolo;
    TremorState tremor;
    PatternLoop patternLoop;
};

// The finetunes samples play with: E5x changes a sample's finetune for the
// rest of the play, every channel that plays the sample hearing it, while the
// loaded song keeps the file's.
struct SampleFinetunes {
    std::vector<int8_t> slots;  // instrument x kMaxSamplesPerInstrument + sample slot
    int8_t empty = 0;           // every empty sample's
};
// The song's own finetunes, as at the start of playing.
void resetFinetunes(SampleFinetunes& finetunes, const Song& song);

// The instrument and sample a channel plays on this tick, looked up afresh
// from its instrument and note, and the sample's running finetune.
struct ChannelSound {
    const Instrument* instrument;
    const Sample* sample;
    int8_t* finetune;
};
ChannelSound lookUpSound(const Song& song, SampleFinetunes& finetunes, const Channel& channel);

// Volume, pan, envelopes, fadeout and vibrato phases from a (new) instrument.
void resetInstrument(Channel& channel, const Sample& sample);
