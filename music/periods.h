#pragma once

#include <cstdint>

#include "music/song.h"

// The two frequency tables: periods of notes and the Hz they play at.

// The constant of the original's vibrato tables.
inline constexpr double kPi = 3.141592;

// Linear table: period 4608 plays at 8363 Hz, 768 period units an octave.
inline constexpr int32_t kLinearTopPeriod = 7680;
inline constexpr int32_t kLinearPeriodsPerSemitone = 64;
inline constexpr int32_t kLinearMiddlePeriod = 4608;
inline constexpr double kLinearPeriodsPerOctave = 768.0;
inline constexpr double kMiddleFrequency = 8363.0;
// Amiga table.
inline constexpr double kAmigaBaseScale = 13.375;
inline constexpr int32_t kAmigaTopNote = 132;
inline constexpr int64_t kAmigaClock = 14317056;

// Periods of a 0-based note (relative note included) with a finetune.
int32_t linearPeriod(int32_t note, int32_t finetune);
int32_t amigaPeriod(int32_t note, int32_t finetune);
// The period of the song's frequency table.
int32_t notePeriodOf(const Song& song, int32_t note, int32_t finetune);
// Hz of a period plus offset in the song's table.
int32_t frequencyOf(const Song& song, int32_t period, int32_t periodOffset);
