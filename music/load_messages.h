#pragma once

#include <cstdint>
#include <string>

// Why a module load stopped, or what it changed to take a file, as a code
// and the numbers the sentence names. The sentences are only made when
// asked for (lastLoadError, lastLoadRepairs), so a program that never asks
// carries no text.
enum class LoadMessage : uint8_t {
    // Failures
    kNoFileHooks,
    kCannotOpen,
    kNotXm,
    kSongLengthZero,
    kSongLengthAbove256,
    kTooManyChannels,
    kTooManyPatterns,
    kTooManyInstruments,
    kBpmOutOfRange,
    kHeaderPastEnd,
    kPatternHeaderCut,
    kPatternHeaderLength,
    kPatternRows,
    kPatternDataPastEnd,
    kInstrumentHeaderSize,
    kTooManySamples,
    kVolumeEnvelopePoints,
    kPanningEnvelopePoints,
    kSampleTooLong,
    // Repairs
    kRestartPastEnd,
    kPatternDataEnds,
    kMissingPattern,  // one per pattern; consecutive ones make one sentence
    kSampleDataCut,
    kSampleLoopPastEnd,
    kInstrumentsCut,
};

struct LoadNote {
    LoadMessage message;
    int64_t values[4];
};

// The sentence of a note. kMissingPattern takes the list of pattern numbers
// ("10, 11, 12") instead of its values.
std::string loadMessageText(const LoadNote& note, const std::string& patternList = {});
