#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

// The sequencer: one call of songTick per tick; first ticks of a row read its
// cells, later ticks run the continuing part of the commands, and every tick
// ends by pushing each channel's state to its voice.

struct Playback;

void songTick(const Song& song, Playback& playback);

// One tick of the sequencer; a renderer may put another in front of it.
using TickHandler = void (*)(const Song& song, Playback& playback);

// Where a song is while it plays, and its channels: everything playing
// changes, the loaded song staying as the file gave it. One per process, as
// the mixer's voices it drives are.
struct Playback {
    int32_t orderPosition = 0;
    int32_t row = 0;
    int32_t tick = 0;
    int32_t speed = 0;         // ticks per row
    int32_t bpm = 0;
    int32_t patternDelay = 0;  // ticks added to the row by EEx
    int32_t nextOrder = -1;    // where the next row start goes; -1 continues
    int32_t nextRow = -1;
    int32_t globalVolume = 0;
    uint8_t globalVolumeSlide = 0;
    int32_t samplesPerTick = 0;
    int32_t samplesLeftInTick = 0;
    TickHandler tickHandler = songTick;
    SampleFinetunes finetunes;
    Channel channels[kMaxChannels];
    // The pattern and row the first tick of the current row read. Later
    // ticks take their cells from there: a pattern loop moves `row` at once,
    // and reading it again would give the cells of another row (row -1 for
    // E60 on row 0).
    int32_t readPattern = 0;
    int32_t readRow = 0;
};
extern Playback playback;

// Clears the first channelCount channels; channel k gets voice slot k.
void resetChannels(const Song& song, Playback& playback);

void applyAutoVibrato(Channel& channel, const Instrument& instrument);

// Pushes the channel's start, volume, pan, frequency and position reset to
// its voice, as its update flags ask.
void updateVoice(Channel& channel, const Sample& sample, const Song& song, const Playback& playback);

// Frames per tick at `rate` for `bpm`: 882 at 44100 Hz and BPM 125.
int32_t framesPerTick(int32_t rate, int32_t bpm);
// Stores bpm and recomputes samplesPerTick at the mixer's rate. A row's BPM
// command only stores the BPM: the row's first tick turns it into frames per
// tick once its commands have run.
void setBpm(Playback& playback, int32_t bpm);
