#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The song as the XM loader leaves it for the sequencer, the mixer and the
// output. Every count below is checked by the loader against these tables, so
// the player may index them without further tests.

inline constexpr int32_t kMaxChannels = 32;              // the sequencer's channel table
inline constexpr int32_t kOrderTableEntries = 256;
inline constexpr int32_t kMaxPatternRows = 256;
inline constexpr int32_t kEmptyPatternRows = 64;         // a slot named by the orders but absent from the file
inline constexpr int32_t kMaxSamplesPerInstrument = 16;
inline constexpr int32_t kEnvelopePoints = 12;
inline constexpr int32_t kKeymapNotes = 96;
inline constexpr int32_t kMaxInstrumentNumber = 128;     // cell instrument numbers are 1..128
inline constexpr int32_t kSampleGuardFrames = 8;         // zeroed (or loop guard) entries after the sample

inline constexpr uint8_t kNoteKeyOff = 255;              // a file's note 97 once loaded
inline constexpr uint8_t kLastNote = 96;

// Volumes (channel, global, envelope values) run from 0 to this.
inline constexpr int32_t kMaximumVolume = 64;
// Fixed-point one of the envelope accumulators and of the fadeout volume.
inline constexpr int32_t kFixedOne = 65536;

// Song::flags
inline constexpr uint16_t kLinearFrequencyTable = 1;

// Sample::loopType
inline constexpr uint8_t kLoopNone = 1;
inline constexpr uint8_t kLoopForward = 2;
inline constexpr uint8_t kLoopPingPong = 4;

// Instrument::volumeType / panningType bits
inline constexpr uint8_t kEnvelopeOn = 1;
inline constexpr uint8_t kEnvelopeSustain = 2;
inline constexpr uint8_t kEnvelopeLoop = 4;

struct PatternCell {
    uint8_t note;        // 0 none, 1..96 notes, kNoteKeyOff
    uint8_t instrument;  // 0 none, 1..128
    uint8_t volume;      // the volume column byte
    uint8_t effect;
    uint8_t parameter;
};

// A note to play: 1..96. Notes past the keymap (other than key off) count as none.
inline bool cellHasNote(const PatternCell& cell) { return cell.note >= 1 && cell.note <= kLastNote; }

struct Pattern {
    int32_t rows = 0;
    std::vector<PatternCell> cells;  // rows × channelCount, row by row: row × channelCount + channel
};

struct EnvelopePoint {
    uint16_t x;  // tick
    uint16_t y;  // value 0..64
};

// One envelope of an instrument as the file gives it.
struct Envelope {
    std::array<EnvelopePoint, kEnvelopePoints> points{};
    uint8_t count = 0;  // points in use, 0..12
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t type = 0;  // kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop
};

struct Sample {
    std::vector<int16_t> data;  // length + kSampleGuardFrames entries; empty when length is 0
    uint32_t length = 0;        // frames
    uint32_t loopStart = 0;     // frames; the loop lies inside the sample
    uint32_t loopLength = 0;    // frames; equals length when there is no loop
    uint8_t volume = 0;         // 0..64
    int8_t finetune = 0;
    int32_t pan = 0;            // 0..255
    uint8_t bits = 0;           // 8 or 16 as stored in the file; 16 once loaded
    uint8_t loopType = 0;       // kLoopNone, kLoopForward or kLoopPingPong
    int8_t relativeNote = 0;    // semitones added to the pattern note
};

// Missing samples and instrument numbers beyond the song's count resolve to
// these; they belong to nobody and are never freed.
extern const Sample emptySample;

constexpr std::array<const Sample*, kMaxSamplesPerInstrument> emptySampleSlots() {
    std::array<const Sample*, kMaxSamplesPerInstrument> slots{};
    slots.fill(&emptySample);
    return slots;
}

// What an instrument's header gives, apart from its samples.
struct InstrumentSettings {
    std::array<uint8_t, kKeymapNotes> keymap{};
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    uint8_t autoVibratoType = 0, autoVibratoSweep = 0, autoVibratoDepth = 0, autoVibratoRate = 0;
    uint16_t fadeout = 0;  // the file's value doubled
};

struct Instrument : InstrumentSettings {
    int32_t sampleCount = 0;  // 0..16
    // Entries from sampleCount on point at emptySample, so a keymap value
    // below 16 always names a usable record.
    std::array<const Sample*, kMaxSamplesPerInstrument> samples = emptySampleSlots();

    // The Sample records of samples[0 .. sampleCount - 1].
    std::array<std::unique_ptr<Sample>, kMaxSamplesPerInstrument> ownedSamples;
};

extern const Instrument emptyInstrument;

// Fills a sample's bytes instead of the file: buffer holds length × 2 + 16
// zeroed bytes, of which byteCount are the sample as stored (bits 8 or 16).
// Indices count from 0.
using SampleHook = void (*)(uint8_t* buffer, int32_t byteCount, uint8_t bits,
                            int32_t instrumentIndex, int32_t sampleIndex);

// What the file holds, read-only once loaded: the running position lives
// with the Playback (music/sequencer.h).
struct Song {
    std::vector<Pattern> patterns;        // patternSlots entries
    std::vector<Instrument> instruments;  // instrumentCount entries
    int16_t songLength = 0;       // 1..256 order entries played
    int16_t restartPosition = 0;  // below songLength
    int16_t channelCount = 0;     // 0..32
    int32_t usedPatterns = 0;     // 1 + the highest pattern among the played order entries
    int32_t patternSlots = 0;     // max(usedPatterns, the file's pattern count)
    int16_t instrumentCount = 0;
    uint16_t flags = 0;           // kLinearFrequencyTable
    int16_t defaultTempo = 0;
    int16_t defaultBpm = 0;       // never 0
    std::array<uint8_t, kOrderTableEntries> orderTable{};
    uint8_t initialGlobalVolume = 0;
    SampleHook sampleHook = nullptr;
};

inline bool usesLinearTable(const Song& song) { return (song.flags & kLinearFrequencyTable) != 0; }

// ---- Loading ----

// Reads the module `name` through the file hooks; null on failure, with the
// reason in lastLoadError().
std::unique_ptr<Song> loadSong(const char* name, SampleHook hook);
// Why the last loadSong failed ("" after a success).
const std::string& lastLoadError();
// What the last loadSong changed or left out to take the file (a file cut
// short, a loop past its sample's end...), one sentence each.
const std::vector<std::string>& lastLoadRepairs();
