#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

// The sequencer: one call of songTick (the song's tickHandler, declared with
// the Song) per tick; first ticks of a row read its cells, later ticks run
// the continuing part of the commands, and every tick ends by pushing each
// channel's state to its voice.

// The channels and the row the first tick of the current row read. Later
// ticks take their cells from that row: a pattern loop moves the song's row
// at once, and reading it again would give the cells of another row (row -1
// for E60 on row 0). One per process, as there is one song playing.
struct Playback {
    Channel channels[kMaxChannels];
    int32_t pattern;
    int32_t row;
};
extern Playback playback;

// Clears the first channelCount channels; channel k gets voice slot k.
void resetChannels(Song& song);
// The first tick of the current row, all channels.
void processRow(Song& song);
// Any later tick of the row the first tick read, all channels.
void processTick(Song& song);

void applyAutoVibrato(Channel& channel, const Instrument& instrument);

// Pushes the channel's start, volume, pan, frequency and position reset to
// its voice, as its update flags ask.
void updateVoice(Channel& channel, const Sample& sample, const Song& song);

// Frames per tick at `rate` for `bpm`: 882 at 44100 Hz and BPM 125.
int32_t framesPerTick(int32_t rate, int32_t bpm);
// Stores bpm in the song and recomputes samplesPerTick at the mixer's rate.
// A row's BPM command only stores the BPM: the row's first tick turns it
// into frames per tick once its commands have run.
void setBpm(Song& song, int32_t bpm);
