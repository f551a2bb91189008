#pragma once

#include <cstdint>

struct Sample;
struct Channel;

// A voice's way through a ping-pong loop. Forward is zero, so silent voices
// are all zeros, as the mixer starts.
inline constexpr int32_t kDirectionForward = 0;
inline constexpr int32_t kDirectionBackward = 1;

// One resampling voice. Positions and steps are 32.32 fixed point; gains are
// in target units x 256. Pan 0 is fully left, 255 fully right.
struct Voice {
    int32_t index = 0;  // own slot in `voices`
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t startOffset = 0;  // frame the next note start begins at (sample offset command)
    const Sample* sample = nullptr;  // none = silent, skipped by the mix
    int32_t targetLeft = 0;
    int32_t targetRight = 0;
    uint32_t position = 0;
    uint32_t positionFraction = 0;
    uint32_t stepFraction = 0;
    uint32_t stepInteger = 0;
    int32_t direction = kDirectionForward;
    int32_t rampTargetLeft = 0;
    int32_t rampTargetRight = 0;
    int32_t gainLeft = 0;
    int32_t gainRight = 0;
    float rampLeft = 0;  // per-frame change of the gain factor during a ramp
    float rampRight = 0;
    int32_t rampRemaining = 0;
};

// Channel k owns slot k or its partner k + 32, so 64 slots cover 32 channels.
inline constexpr int kPartnerDistance = 32;
inline constexpr int kVoiceCount = 2 * kPartnerDistance;

// The mixer's settings, set by openAudio (through setMixRate), and its
// voices. One per process; it starts at 44100 Hz with every voice silent.
struct Mixer {
    int32_t sampleRate;  // output frames per second
    int32_t rampFrames;  // length of a gain ramp: 128 frames at 44100 Hz
    float rampStep;      // 1 / rampFrames
    Voice voices[kVoiceCount];
};
extern Mixer mixer;

// sampleRate, rampFrames and rampStep for an output rate.
void setMixRate(int32_t rate);

// Clears every voice; voice i gets index i and a step of 1.0.
void resetVoices();

// Adds every active voice into frames x 2 floats (left, right).
void mixVoices(float* destination, int32_t frames);

// Rounds (ties to even) and clips frames x 2 floats to 16-bit samples.
void convertToPcm16(int16_t* destination, const float* source, int32_t frames);

// Starts `sample` on the channel's voice. A voice that still sounds moves to
// the partner slot and fades out there; the channel then drives the partner.
void triggerVoice(Channel& channel, const Sample* sample);
void setVoiceVolume(Voice& voice, int32_t volume);
void setVoicePan(Voice& voice, int32_t pan);
void setVoiceFrequency(Voice& voice, int32_t hz);
void resetVoicePosition(Voice& voice);
