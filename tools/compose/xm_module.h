#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An XM module as the composer builds it, before it is laid out in bytes.
// Only what our songs need: one sample per instrument, a volume envelope and
// no panning envelope.

struct XmCell {
    uint8_t note = 0;  // 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;  // the volume column byte
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

inline constexpr uint8_t kKeyOff = 97;

struct XmPattern {
    int rows = 0;
    int channels = 0;
    std::vector<XmCell> cells;  // row by row

    XmPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount * channelCount)) {}
    XmCell& at(int row, int channel) { return cells[static_cast<size_t>(row * channels + channel)]; }
    const XmCell& at(int row, int channel) const { return cells[static_cast<size_t>(row * channels + channel)]; }
};

enum class XmLoop : uint8_t { none, forward, pingPong };

struct XmSample {
    std::string name;
    std::vector<float> wave;  // -1..1, one entry per frame
    int bits = 8;             // 8 or 16 as stored
    XmLoop loop = XmLoop::none;
    uint32_t loopStartFrames = 0;
    uint32_t loopLengthFrames = 0;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t pan = 128;
    int8_t relativeNote = 0;
};

struct XmEnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0;  // 0..64
};

struct XmInstrument {
    std::string name;
    std::optional<XmSample> sample;               // none: an instrument without samples
    std::vector<XmEnvelopePoint> volumeEnvelope;  // empty: envelope off
    int volumeSustainPoint = -1;                  // -1: no sustain
    uint16_t fadeout = 0;
};

struct XmModule {
    std::string name;
    int channels = 4;
    bool linearFrequencies = true;
    int tempo = 6;  // ticks per row
    int bpm = 125;
    int restartPosition = 0;
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Empty when the module fits the format, otherwise what is wrong with it.
std::string checkXmModule(const XmModule& module);

// The module as an XM file: packed pattern cells, delta-coded sample data.
// Call only on a module that checkXmModule accepts.
std::vector<uint8_t> writeXmModule(const XmModule& module);
