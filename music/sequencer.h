#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

// The sequencer: one call of songTick (the song's tickHandler, declared with
// the Song) per tick; first ticks of a row read its cells, later ticks run
// the continuing part of the commands, and every tick ends by pushing each
// channel's state to its voice.

// Clears the first channelCount channels; channel k gets voice slot k.
void resetChannels(Song& song);
// The first tick of the current row, all channels.
void processRow(Song& song);
// Any later tick of the row the first tick read, all channels.
void processTick(Song& song);

// Volume, pan, envelopes, fadeout and vibrato phases from a (new) instrument.
void resetInstrument(Channel& channel, const Sample& sample);

// One tick of an envelope over the channel's fields for it; `flag` is the
// update flag its value drives (kUpdateVolume or kUpdatePan).
void stepEnvelope(Channel& channel, const EnvelopePoint* points, int32_t count, uint8_t type,
                  uint8_t loopStart, uint8_t loopEnd, uint8_t sustain, int32_t& tick, int32_t& point,
                  int32_t& accumulator, int32_t& value, int32_t& delta, uint8_t& ended, uint8_t flag);

void applyAutoVibrato(Channel& channel, const Instrument& instrument);

// Periods of a 0-based note (relative note included) with a finetune.
int32_t linearPeriod(int32_t note, int32_t finetune);
int32_t amigaPeriod(int32_t note, int32_t finetune);
// The period of the song's frequency table (flags bit 0: linear).
int32_t notePeriodOf(const Song& song, int32_t note, int32_t finetune);
// Hz of a period plus offset in the song's table.
int32_t frequencyOf(const Song& song, int32_t period, int32_t periodOffset);

// Pushes the channel's start, volume, pan, frequency and position reset to
// its voice, as its update flags ask.
void updateVoice(Channel& channel, const Sample& sample, const Song& song);
