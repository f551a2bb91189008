/*
 * Maps notes to periods and periods to Hz for either of the song's two tables. The sequencer calls
 * notePeriodOf when a note starts and frequencyOf whenever a channel's pitch goes to its voice.
 */
#include "music/periods.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

int32_t amigaBase(int32_t note) {
    return int32_t(kAmigaBaseScale * std::pow(2.0, double(kAmigaTopNote - note) / 12.0));
}

}  // namespace

int32_t linearPeriod(int32_t note, int32_t finetune) {
    // Note 48 with finetune 0 gives 7680 - 3072 = 4608, which frequencyOf plays at 8363 Hz.
    return kLinearTopPeriod - note * kLinearPeriodsPerSemitone - finetune / 2;
}

int32_t amigaPeriod(int32_t note, int32_t finetune) {
    int32_t p = amigaBase(note);
    // Note 0 has no lower neighbour, so a negative finetune there extrapolates from the step up to
    // note 1 instead.
    if (finetune < 0 && note != 0) {
        p -= (amigaBase(note) - amigaBase(note - 1)) * std::abs(finetune) / 128;
    } else {
        p += (amigaBase(note + 1) - p) * finetune / 128;
    }
    return p;
}

int32_t notePeriodOf(const Song& song, int32_t note, int32_t finetune) {
    return usesLinearTable(song) ? linearPeriod(note, finetune) : amigaPeriod(note, finetune);
}

int32_t frequencyOf(const Song& song, int32_t period, int32_t periodOffset) {
    if (usesLinearTable(song)) {
        const double exponent = (kLinearMiddlePeriod - period + periodOffset) / kLinearPeriodsPerOctave;
        // Periods slid far below the table would overflow the Hz value.
        return int32_t(std::min(kMiddleFrequency * std::exp2(exponent), double(INT32_MAX)));
    }
    const int64_t amiga = int64_t(period) + periodOffset;
    if (amiga == 0) return 0;
    return int32_t(kAmigaClock / amiga);
}
