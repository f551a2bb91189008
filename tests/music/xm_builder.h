#pragma once

// Builds XM modules in memory for tests: header fields, patterns from cell
// tables, instruments with samples and envelopes. Every field defaults to a
// plain valid module; the overrides let a test write the broken values a
// real file may hold. loadModule runs the bytes through the memory file
// hooks and loadSong.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "music/file_hooks.h"
#include "music/memory_file.h"
#include "music/song.h"

namespace xmtest {

struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct XmPattern {
    uint16_t rows = 64;
    struct Entry {
        int row, channel;
        XmCell cell;
    };
    std::vector<Entry> cells{};  // all others empty
    uint32_t headerLength = 9;
    uint8_t packingType = 0;
    // Raw packed data written instead of the cells; the stated size can differ.
    std::optional<std::vector<uint8_t>> packed{};
    std::optional<uint16_t> packedSize{};
};

struct XmSample {
    std::vector<uint8_t> bytes{};    // the data as stored (delta coded)
    std::optional<uint32_t> length{};  // stated byte length; bytes.size() when unset
    uint32_t loopStart = 0, loopLength = 0;  // bytes
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t type = 0;  // 1 forward, 2 ping-pong, 16 sixteen bits
    uint8_t pan = 128;
    int8_t relativeNote = 0;

    // Delta-codes the frames as the format stores them.
    static XmSample pcm8(const std::vector<int8_t>& frames) {
        XmSample s;
        int8_t previous = 0;
        for (int8_t f : frames) {
            s.bytes.push_back(static_cast<uint8_t>(f - previous));
            previous = f;
        }
        return s;
    }
    static XmSample pcm16(const std::vector<int16_t>& frames) {
        XmSample s;
        s.type = 16;
        int16_t previous = 0;
        for (int16_t f : frames) {
            auto d = static_cast<uint16_t>(f - previous);
            s.bytes.push_back(static_cast<uint8_t>(d));
            s.bytes.push_back(static_cast<uint8_t>(d >> 8));
            previous = f;
        }
        return s;
    }
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points{};  // (x, y), at most 12 written
    std::optional<uint8_t> pointCount{};                // points.size() when unset
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t type = 0;  // 1 on, 2 sustain, 4 loop
};

struct XmInstrument {
    std::vector<XmSample> samples{};
    std::optional<uint16_t> sampleCount{};  // samples.size() when unset
    std::optional<uint32_t> headerSize{};   // 263 with samples, 29 without, when unset
    std::array<uint8_t, 96> keymap{};
    XmEnvelope volumeEnvelope, panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
};

struct XmModule {
    std::array<uint8_t, 17> identification{'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M',
                                           'o', 'd', 'u', 'l', 'e', ':', ' '};
    uint32_t headerSize = 276;
    std::vector<uint8_t> orders{0};
    std::optional<uint16_t> songLength;  // orders.size() when unset
    uint16_t restartPosition = 0;
    uint16_t channels = 4;
    std::optional<uint16_t> patternCount;     // patterns.size() when unset
    std::optional<uint16_t> instrumentCount;  // instruments.size() when unset
    uint16_t flags = 1;
    uint16_t tempo = 6;
    uint16_t bpm = 125;
    std::vector<XmPattern> patterns{XmPattern{}};
    std::vector<XmInstrument> instruments;

    std::vector<uint8_t> build() const {
        Writer w;
        w.raw(identification.data(), identification.size());
        w.text("vorn test module", 20);
        w.u8(0x1A);
        w.text("vorn xm_builder", 20);
        w.u16(0x0104);
        size_t headerStart = w.bytes.size();
        w.u32(headerSize);
        w.u16(songLength.value_or(static_cast<uint16_t>(orders.size())));
        w.u16(restartPosition);
        w.u16(channels);
        w.u16(patternCount.value_or(static_cast<uint16_t>(patterns.size())));
        w.u16(instrumentCount.value_or(static_cast<uint16_t>(instruments.size())));
        w.u16(flags);
        w.u16(tempo);
        w.u16(bpm);
        std::array<uint8_t, 256> table{};
        for (size_t i = 0; i < orders.size() && i < table.size(); ++i) table[i] = orders[i];
        w.raw(table.data(), table.size());
        w.fitTo(headerStart, headerSize);
        for (const XmPattern& p : patterns) writePattern(w, p);
        for (const XmInstrument& i : instruments) writeInstrument(w, i);
        return std::move(w.bytes);
    }

    // FT2's packing: a cell with every field set is written plain, any other
    // with a mask byte.
    static std::vector<uint8_t> packCells(const XmPattern& p, uint16_t channels) {
        std::vector<XmCell> grid(static_cast<size_t>(p.rows) * channels);
        for (const auto& e : p.cells) grid[static_cast<size_t>(e.row) * channels + e.channel] = e.cell;
        std::vector<uint8_t> out;
        for (const XmCell& c : grid) {
            const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
            uint8_t mask = 0x80;
            for (int f = 0; f < 5; ++f)
                if (fields[f]) mask |= static_cast<uint8_t>(1 << f);
            if (mask == 0x9F && c.note < 0x80) {
                out.insert(out.end(), fields, fields + 5);
            } else {
                out.push_back(mask);
                for (int f = 0; f < 5; ++f)
                    if (fields[f]) out.push_back(fields[f]);
            }
        }
        return out;
    }

private:
    struct Writer {
        std::vector<uint8_t> bytes;
        void u8(uint8_t v) { bytes.push_back(v); }
        void u16(uint16_t v) { u8(static_cast<uint8_t>(v)), u8(static_cast<uint8_t>(v >> 8)); }
        void u32(uint32_t v) { u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16)); }
        void raw(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
        void raw(const std::vector<uint8_t>& v) { raw(v.data(), v.size()); }
        // Cuts or pads what was written since `start` to a stated size; a
        // size no file could hold is left for the reader to trip over.
        void fitTo(size_t start, uint32_t statedSize) {
            if (statedSize < (1u << 16)) bytes.resize(start + statedSize, 0);
        }
        void text(const char* s, size_t width) {
            for (size_t i = 0; i < width; ++i) u8(*s ? static_cast<uint8_t>(*s++) : 0);
        }
    };

    void writePattern(Writer& w, const XmPattern& p) const {
        std::vector<uint8_t> data = p.packed ? *p.packed : packCells(p, channels);
        // FT2 writes size 0 for a pattern with no notes at all.
        if (!p.packed && p.cells.empty()) data.clear();
        size_t start = w.bytes.size();
        w.u32(p.headerLength);
        w.u8(p.packingType);
        w.u16(p.rows);
        w.u16(p.packedSize.value_or(static_cast<uint16_t>(data.size())));
        w.fitTo(start, std::max<uint32_t>(p.headerLength, 9));
        w.raw(data);
    }

    static void writeEnvelopePoints(Writer& w, const XmEnvelope& e) {
        for (size_t k = 0; k < 12; ++k) {
            w.u16(k < e.points.size() ? e.points[k].first : 0);
            w.u16(k < e.points.size() ? e.points[k].second : 0);
        }
    }

    static void writeInstrument(Writer& w, const XmInstrument& i) {
        uint16_t count = i.sampleCount.value_or(static_cast<uint16_t>(i.samples.size()));
        uint32_t headerSize = i.headerSize.value_or(count ? 263 : 29);
        size_t start = w.bytes.size();
        w.u32(headerSize);
        w.text("instrument", 22);
        w.u8(0);
        w.u16(count);
        if (count) {
            w.u32(40);
            w.raw(i.keymap.data(), i.keymap.size());
            writeEnvelopePoints(w, i.volumeEnvelope);
            writeEnvelopePoints(w, i.panningEnvelope);
            w.u8(i.volumeEnvelope.pointCount.value_or(static_cast<uint8_t>(i.volumeEnvelope.points.size())));
            w.u8(i.panningEnvelope.pointCount.value_or(static_cast<uint8_t>(i.panningEnvelope.points.size())));
            w.u8(i.volumeEnvelope.sustain);
            w.u8(i.volumeEnvelope.loopStart);
            w.u8(i.volumeEnvelope.loopEnd);
            w.u8(i.panningEnvelope.sustain);
            w.u8(i.panningEnvelope.loopStart);
            w.u8(i.panningEnvelope.loopEnd);
            w.u8(i.volumeEnvelope.type);
            w.u8(i.panningEnvelope.type);
            w.u8(i.vibratoType);
            w.u8(i.vibratoSweep);
            w.u8(i.vibratoDepth);
            w.u8(i.vibratoRate);
            w.u16(i.fadeout);
        }
        w.fitTo(start, headerSize);
        for (const XmSample& s : i.samples) {
            w.u32(s.length.value_or(static_cast<uint32_t>(s.bytes.size())));
            w.u32(s.loopStart);
            w.u32(s.loopLength);
            w.u8(s.volume);
            w.u8(static_cast<uint8_t>(s.finetune));
            w.u8(s.type);
            w.u8(s.pan);
            w.u8(static_cast<uint8_t>(s.relativeNote));
            w.u8(0);
            w.text("sample", 22);
        }
        for (const XmSample& s : i.samples) w.raw(s.bytes);
    }
};

// Loads `bytes` through the memory file hooks, as startMusic loads the
// embedded song.
inline std::unique_ptr<Song> loadModule(std::span<const uint8_t> bytes, SampleHook hook = nullptr) {
    setMemoryFileBytes(bytes);
    setFileHooks(memOpen, memClose, memRead, memSeek, memTell);
    std::unique_ptr<Song> song = loadSong("test.xm", hook);
    setMemoryFileBytes({});
    return song;
}

inline std::unique_ptr<Song> loadModule(const XmModule& module, SampleHook hook = nullptr) {
    std::vector<uint8_t> bytes = module.build();
    return loadModule(bytes, hook);
}

}  // namespace xmtest
