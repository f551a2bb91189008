/*
 * Turns an XmModule into the bytes of an XM file and checks beforehand that every field fits the
 * format. checkXmModule walks the global limits, the order list, each pattern and each instrument,
 * and returns the first problem as text. writeXmModule then writes the song header, each pattern
 * with its packed cells, and each instrument with its sample header and delta-coded data, all
 * little-endian through ByteSink. The writer does no checking of its own, so a module must pass
 * the check first. packPattern serves both, so the packed size that is checked is the size that is
 * written.
 */
#include "tools/compose/xm_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr char kIdText[] = "Extended Module: ";
constexpr char kTrackerName[] = "vorn-compose";
constexpr uint16_t kFormatVersion = 0x0104;
constexpr uint32_t kSongHeaderBytes = 276;  // from offset 60: this field, 16 bytes of counts, 256 orders
constexpr uint32_t kPatternHeaderBytes = 9;
// Name, type and sample count only: what FT2 writes for an empty instrument.
constexpr uint32_t kEmptyInstrumentHeaderBytes = 29;
// Up to the reserved word after the fadeout; FT2's 20 further padding bytes
// carry nothing, and every reader seeks by this size.
constexpr uint32_t kInstrumentHeaderBytes = 243;
constexpr uint32_t kSampleHeaderBytes = 40;
constexpr int kEnvelopePoints = 12;
constexpr int kNameBytes = 22;
constexpr int kModuleNameBytes = 20;

// Growing byte buffer; u16 and u32 are built from u8 low byte first, so u32(276) writes 14 01 00
// 00.
class ByteSink {
public:
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    // Cut or padded with zeros to exactly `size` bytes.
    void text(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    // Returns the buffer itself, so writeXmModule can move it out instead of copying.
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A cell with all five fields is shorter unpacked (the note byte, below
// 0x80, then the other four); any other cell is a mask byte and the fields
// that are not 0.
std::vector<uint8_t> packPattern(const XmPattern& pattern) {
    // Each cell starts a fresh mask with bit 7 set, and bit i marks field i as present. Example:
    // note 49 with instrument 2 and nothing else gives mask 0x83, then 49 and 2: three bytes
    // instead of five. An empty cell becomes the single byte 0x80.
    std::vector<uint8_t> packed;
    for (const XmCell& c : pattern.cells) {
        const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
        uint8_t mask = 0x80;
        for (int i = 0; i < 5; ++i)
            if (fields[i]) mask |= static_cast<uint8_t>(1 << i);
        // 0x9F means all five fields are present; the five bytes go out raw, and a reader can tell
        // them from a mask because checkPattern keeps the note at or below 97.
        if (mask == 0x9F) {
            packed.insert(packed.end(), fields, fields + 5);
            continue;
        }
        packed.push_back(mask);
        for (int i = 0; i < 5; ++i)
            if (fields[i]) packed.push_back(fields[i]);
    }
    return packed;
}

// Rounded to the stored width, then delta coded as the format wants.
std::vector<uint8_t> encodeSampleData(const XmSample& s) {
    std::vector<uint8_t> out;
    // previous starts at 0, so the first stored value is the sample itself and each later one is
    // the difference from the one before, wrapped to the stored width. Example in 8 bits: 0.5 and
    // 1.0 round to 64 and 127 and are stored as 64 and 63.
    int32_t previous = 0;
    for (float x : s.wave) {
        // Clamping first keeps the rounded value within ±32767 or ±127, so floats outside -1..1
        // saturate.
        const double clamped = std::clamp(static_cast<double>(x), -1.0, 1.0);
        if (s.bits == 16) {
            const int32_t v = static_cast<int32_t>(std::lround(clamped * 32767.0));
            // Only the low 16 bits of the difference are kept; adding the deltas up with the same
            // wrap restores v.
            const uint32_t delta = static_cast<uint32_t>(v - previous) & 0xFFFF;
            out.push_back(static_cast<uint8_t>(delta));
            out.push_back(static_cast<uint8_t>(delta >> 8));
            previous = v;
        } else {
            const int32_t v = static_cast<int32_t>(std::lround(clamped * 127.0));
            out.push_back(static_cast<uint8_t>((v - previous) & 0xFF));
            previous = v;
        }
    }
    return out;
}

// Bit 4 marks 16-bit data; the low two bits carry the loop mode.
uint8_t sampleType(const XmSample& s) {
    uint8_t type = s.bits == 16 ? 0x10 : 0x00;
    if (s.loop == XmLoop::forward) type |= 1;
    if (s.loop == XmLoop::pingPong) type |= 2;
    return type;
}

// Counts are written as 16-bit fields without checks here; checkXmModule's limits keep them in
// range. The order table is always 256 bytes, with zeros after the used entries.
void writeHeader(ByteSink& out, const XmModule& m) {
    out.text(kIdText, 17);
    out.text(m.name, kModuleNameBytes);
    out.u8(0x1A);
    out.text(kTrackerName, 20);
    out.u16(kFormatVersion);
    out.u32(kSongHeaderBytes);
    out.u16(static_cast<uint32_t>(m.orders.size()));
    out.u16(static_cast<uint32_t>(m.restartPosition));
    out.u16(static_cast<uint32_t>(m.channels));
    out.u16(static_cast<uint32_t>(m.patterns.size()));
    out.u16(static_cast<uint32_t>(m.instruments.size()));
    out.u16(m.linearFrequencies ? 1 : 0);
    out.u16(static_cast<uint32_t>(m.tempo));
    out.u16(static_cast<uint32_t>(m.bpm));
    for (size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);
}

// An instrument without a sample gets only the 29-byte short form: size, name, type byte and a
// zero sample count. Otherwise the fields from the size up to the reserved word add up to 243
// bytes: 29, then 4 + 96 + 48 + 48 + 10 + 4 + 2 + 2. Any field added or removed here must change
// kInstrumentHeaderBytes to match.
void writeInstrument(ByteSink& out, const XmInstrument& in) {
    if (!in.sample) {
        out.u32(kEmptyInstrumentHeaderBytes);
        out.text(in.name, kNameBytes);
        out.u8(0);
        out.u16(0);
        return;
    }
    const XmSample& s = *in.sample;
    out.u32(kInstrumentHeaderBytes);
    out.text(in.name, kNameBytes);
    out.u8(0);
    out.u16(1);
    out.u32(kSampleHeaderBytes);
    for (int note = 0; note < 96; ++note) out.u8(0);  // every note plays sample 0
    for (int i = 0; i < kEnvelopePoints; ++i) {
        // Slots past the envelope's points are written as zeros, so the table always holds 12
        // points.
        const bool used = i < static_cast<int>(in.volumeEnvelope.size());
        out.u16(used ? in.volumeEnvelope[static_cast<size_t>(i)].tick : 0);
        out.u16(used ? in.volumeEnvelope[static_cast<size_t>(i)].value : 0);
    }
    for (int i = 0; i < kEnvelopePoints * 2; ++i) out.u16(0);  // panning envelope, unused
    const bool envelope = !in.volumeEnvelope.empty();
    // A sustain point is written only when an envelope exists; -1 becomes 0 and the sustain bit
    // stays clear.
    const bool sustain = envelope && in.volumeSustainPoint >= 0;
    out.u8(static_cast<uint32_t>(in.volumeEnvelope.size()));
    out.u8(0);                                                           // panning points
    out.u8(sustain ? static_cast<uint32_t>(in.volumeSustainPoint) : 0);  // volume sustain point
    out.u8(0);                                                           // volume loop start
    out.u8(0);                                                           // volume loop end
    out.u8(0);                                                           // panning sustain
    out.u8(0);                                                           // panning loop start
    out.u8(0);                                                           // panning loop end
    // Volume type: bit 0 turns the envelope on, bit 1 its sustain.
    out.u8((envelope ? 1 : 0) | (sustain ? 2 : 0));
    out.u8(0);                              // panning type
    for (int i = 0; i < 4; ++i) out.u8(0);  // auto-vibrato off
    out.u16(in.fadeout);
    out.u16(0);  // reserved

    // Lengths and loop bounds are stored in bytes, not frames. Example: a 16-bit sample of 1000
    // frames looping from frame 200 for 400 frames writes 2000, 400 and 800. An unlooped sample
    // stores a zero loop.
    const uint32_t bytesPerFrame = static_cast<uint32_t>(s.bits / 8);
    const uint32_t frames = static_cast<uint32_t>(s.wave.size());
    const bool looped = s.loop != XmLoop::none;
    out.u32(frames * bytesPerFrame);
    out.u32(looped ? s.loopStartFrames * bytesPerFrame : 0);
    out.u32(looped ? s.loopLengthFrames * bytesPerFrame : 0);
    out.u8(s.volume);
    // Signed finetune and relative note go out as their two's-complement bytes.
    out.u8(static_cast<uint8_t>(s.finetune));
    out.u8(sampleType(s));
    out.u8(s.pan);
    out.u8(static_cast<uint8_t>(s.relativeNote));
    out.u8(0);  // reserved
    out.text(s.name, kNameBytes);
    out.append(encodeSampleData(s));
}

// Every format here takes at most two ints, with b defaulting to 0; snprintf cuts messages to fit
// the 160-byte buffer.
std::string describe(const char* format, int a, int b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The checks run in order and the first failure is returned. A loop needs a nonzero length and
// must end inside the wave: start 900 with length 200 fails on a 1000-frame wave.
std::string checkSample(const XmSample& s, int instrument) {
    if (s.bits != 8 && s.bits != 16) return describe("instrument %d: a sample of %d bits", instrument, s.bits);
    if (s.wave.empty()) return describe("instrument %d: an empty sample", instrument);
    if (s.name.size() > kNameBytes)
        return describe("instrument %d: sample name longer than %d bytes", instrument, kNameBytes);
    if (s.volume > 64) return describe("instrument %d: sample volume %d above 64", instrument, s.volume);
    if (s.loop != XmLoop::none &&
        (s.loopLengthFrames == 0 || s.loopStartFrames + s.loopLengthFrames > s.wave.size()))
        return describe("instrument %d: loop outside the sample's %d frames", instrument,
                        static_cast<int>(s.wave.size()));
    return {};
}

// number counts from 1, the way patterns name instruments. An envelope of one point fails, as do
// more than 12 points, and ticks must rise strictly, so two points at tick 0 fail. A sustain point
// of 0 or more needs that many points plus one, so it also fails when there is no envelope; -1
// passes.
std::string checkInstrument(const XmInstrument& in, int number) {
    if (in.name.size() > kNameBytes) return describe("instrument %d: name longer than %d bytes", number, kNameBytes);
    const int points = static_cast<int>(in.volumeEnvelope.size());
    if (points == 1 || points > kEnvelopePoints) return describe("instrument %d: %d envelope points", number, points);
    for (int i = 0; i < points; ++i) {
        const XmEnvelopePoint& p = in.volumeEnvelope[static_cast<size_t>(i)];
        if (p.value > 64) return describe("instrument %d: envelope value %d above 64", number, p.value);
        if (i > 0 && p.tick <= in.volumeEnvelope[static_cast<size_t>(i - 1)].tick)
            return describe("instrument %d: envelope point %d does not move forward", number, i);
    }
    if (in.volumeSustainPoint >= points)
        return describe("instrument %d: sustain point %d past the envelope", number, in.volumeSustainPoint);
    if (!in.sample && points > 0) return describe("instrument %d: an envelope without a sample", number);
    return in.sample ? checkSample(*in.sample, number) : std::string();
}

// Each pattern must have the module's channel count. An instrument of 0 means none, and
// instruments.size() is the highest valid number because numbering starts at 1.
std::string checkPattern(const XmPattern& p, int number, const XmModule& m) {
    if (p.rows < 1 || p.rows > 256) return describe("pattern %d: %d rows", number, p.rows);
    if (p.channels != m.channels) return describe("pattern %d: %d channels", number, p.channels);
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < p.channels; ++ch) {
            const XmCell& c = p.at(row, ch);
            if (c.note > kKeyOff) return describe("pattern %d row %d: note above key off", number, row);
            if (c.instrument > m.instruments.size())
                return describe("pattern %d row %d: no such instrument", number, row);
        }
    }
    // The pattern header stores the packed size in 16 bits, so the pattern is packed once here
    // just to measure it.
    if (packPattern(p).size() > 0xFFFF) return describe("pattern %d: packed data over 65535 bytes", number);
    return {};
}

}  // namespace

// Global limits come first, then each order must name an existing pattern, then each pattern and
// each instrument in turn; the first failure stops the check. The ranges keep every value inside
// the field writeHeader gives it.
std::string checkXmModule(const XmModule& m) {
    if (m.name.size() > kModuleNameBytes) return describe("module name longer than %d bytes", kModuleNameBytes);
    if (m.channels < 1 || m.channels > 32) return describe("%d channels", m.channels);
    if (m.tempo < 1 || m.tempo > 31) return describe("tempo %d outside 1..31", m.tempo);
    if (m.bpm < 32 || m.bpm > 255) return describe("BPM %d outside 32..255", m.bpm);
    if (m.orders.empty() || m.orders.size() > 256)
        return describe("%d order positions", static_cast<int>(m.orders.size()));
    if (m.restartPosition < 0 || m.restartPosition >= static_cast<int>(m.orders.size()))
        return describe("restart position %d past the order list", m.restartPosition);
    if (m.patterns.size() > 256) return describe("%d patterns", static_cast<int>(m.patterns.size()));
    if (m.instruments.size() > 128) return describe("%d instruments", static_cast<int>(m.instruments.size()));
    // Orders index patterns from 0, so with 3 patterns an order of 3 fails.
    for (size_t i = 0; i < m.orders.size(); ++i)
        if (m.orders[i] >= m.patterns.size())
            return describe("order %d names missing pattern %d", static_cast<int>(i), m.orders[i]);
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        std::string error = checkPattern(m.patterns[i], static_cast<int>(i), m);
        if (!error.empty()) return error;
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        std::string error = checkInstrument(m.instruments[i], static_cast<int>(i) + 1);
        if (!error.empty()) return error;
    }
    return {};
}

// Layout: song header, then every pattern in vector order, then every instrument, numbered by its
// place in the vector plus one.
std::vector<uint8_t> writeXmModule(const XmModule& m) {
    ByteSink out;
    writeHeader(out, m);
    for (const XmPattern& p : m.patterns) {
        const std::vector<uint8_t> packed = packPattern(p);
        // Pattern header: its own length of 9, packing type, row count and packed byte count,
        // followed by the packed cells.
        out.u32(kPatternHeaderBytes);
        out.u8(0);  // packing type
        out.u16(static_cast<uint32_t>(p.rows));
        out.u16(static_cast<uint32_t>(packed.size()));
        out.append(packed);
    }
    for (const XmInstrument& in : m.instruments) writeInstrument(out, in);
    return std::move(out.bytes());
}
