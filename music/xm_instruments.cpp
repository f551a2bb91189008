#include "music/xm_instruments.h"

#include <algorithm>
#include <vector>

#include "music/xm_reader.h"

namespace {

constexpr int64_t kInstrumentFixedBytes = 29;  // header size, name, type, sample count
constexpr int64_t kSampleHeaderBytes = 40;
constexpr int32_t kSampleBufferPadBytes = 16;   // kSampleGuardFrames of 16 bits
// The sample hook takes the byte count and the buffer as int32.
constexpr uint32_t kMaxHookSampleBytes = (1u << 30) - kSampleBufferPadBytes;

constexpr uint8_t kTypeForwardLoop = 1;
constexpr uint8_t kTypePingPongLoop = 2;
constexpr uint8_t kType16Bit = 16;

struct SampleHeader {
    uint32_t length, loopStart, loopLength;  // bytes
    uint8_t volume;
    int8_t finetune;
    uint8_t type;
    uint8_t pan;
    int8_t relativeNote;
};

SampleHeader readSampleHeader(XmReader& in) {
    uint8_t b[kSampleHeaderBytes];  // the last 23: reserved byte, name
    in.bytes(b, kSampleHeaderBytes);
    return {le32(b), le32(b + 4), le32(b + 8), b[12], static_cast<int8_t>(b[13]), b[14], b[15],
            static_cast<int8_t>(b[16])};
}

void readEnvelopePoints(XmReader& in, Envelope& envelope) {
    for (EnvelopePoint& point : envelope.points) {
        point.x = in.u16();
        // Values outside 0..64 overflow the envelope arithmetic.
        point.y = std::min<uint16_t>(in.u16(), kMaximumVolume);
    }
}

// A loop whose ends are not points of the envelope would send the envelope
// to a point outside it: such a loop is off.
void checkEnvelopeLoop(Envelope& envelope) {
    if (envelope.count < 2)
        envelope.type = 0;
    else if (envelope.loopStart >= envelope.count || envelope.loopEnd >= envelope.count)
        envelope.type &= static_cast<uint8_t>(~kEnvelopeLoop);
}

// Reads everything from the sample header size to the fadeout.
bool readInstrumentHeader(XmReader& in, Instrument& instrument, int32_t index) {
    in.u32();  // sample header size: always 40
    in.bytes(instrument.keymap.data(), kKeymapNotes);
    Envelope& volume = instrument.volumeEnvelope;
    Envelope& panning = instrument.panningEnvelope;
    readEnvelopePoints(in, volume);
    readEnvelopePoints(in, panning);
    volume.count = in.u8();
    panning.count = in.u8();
    volume.sustain = in.u8();
    volume.loopStart = in.u8();
    volume.loopEnd = in.u8();
    panning.sustain = in.u8();
    panning.loopStart = in.u8();
    panning.loopEnd = in.u8();
    volume.type = in.u8();
    panning.type = in.u8();
    instrument.autoVibratoType = in.u8();
    instrument.autoVibratoSweep = in.u8();
    instrument.autoVibratoDepth = in.u8();
    instrument.autoVibratoRate = in.u8();
    instrument.fadeout = static_cast<uint16_t>(in.u16() * 2);
    if (volume.count > kEnvelopePoints)
        return in.fail(LoadMessage::kVolumeEnvelopePoints, index + 1, volume.count);
    if (panning.count > kEnvelopePoints)
        return in.fail(LoadMessage::kPanningEnvelopePoints, index + 1, panning.count);
    checkEnvelopeLoop(volume);
    checkEnvelopeLoop(panning);
    return true;
}

// What makeSample had to cut to fit the sample into its data.
struct SampleCuts {
    bool length = false;  // the data holds fewer frames than the header states
    bool loop = false;    // the loop ran past the end of the sample
};

// The sample record from its header: loop type, bits, and every length in
// frames, the loop inside the sample. `maxFrames` is what the data can hold.
std::unique_ptr<Sample> makeSample(const SampleHeader& h, uint32_t maxFrames, SampleCuts& cuts) {
    auto s = std::make_unique<Sample>();
    s->volume = h.volume;
    s->finetune = h.finetune;
    s->pan = h.pan;
    s->relativeNote = h.relativeNote;
    s->loopType = kLoopNone;
    if (h.type & kTypeForwardLoop) s->loopType = kLoopForward;
    if (h.type & kTypePingPongLoop) s->loopType = kLoopPingPong;
    s->bits = (h.type & kType16Bit) ? 16 : 8;

    uint32_t length = h.length, loopStart = h.loopStart, loopLength = h.loopLength;
    if (s->loopType == kLoopNone) {
        loopStart = 0;
        loopLength = length;
    }
    if (s->bits == 16) {
        length /= 2;
        loopStart /= 2;
        loopLength /= 2;
    }
    cuts.length = length > maxFrames;
    length = std::min(length, maxFrames);
    cuts.loop = s->loopType != kLoopNone && uint64_t(loopStart) + loopLength > length;
    loopStart = std::min(loopStart, length);
    loopLength = std::min(loopLength, length - loopStart);
    if (loopLength == 0) {
        loopStart = 0;
        loopLength = length;
        s->loopType = kLoopNone;
    }
    s->length = length;
    s->loopStart = loopStart;
    s->loopLength = loopLength;
    return s;
}

// The sample's data, holding its bytes as stored from its start, converted
// in place to 16 bits with zeroed guard entries after it. An 8-bit value k
// becomes entry k, whose bytes lie at or after byte k: converting from the
// last one down reads every byte before it is overwritten. Delta coding is
// undone only for data from the file.
void widenSampleData(Sample& s, bool fromFile) {
    const uint8_t* stored = reinterpret_cast<const uint8_t*>(s.data.data());
    if (s.bits == 8) {
        for (uint32_t k = s.length; k-- > 0;)
            s.data[k] = static_cast<int16_t>(static_cast<int8_t>(stored[k]) * 256);
    } else {
        for (uint32_t k = 0; k < s.length; ++k)
            s.data[k] = static_cast<int16_t>(stored[2 * k] | stored[2 * k + 1] << 8);
    }
    // A sample hook may have written past the sample's bytes.
    std::fill(s.data.begin() + s.length, s.data.end(), int16_t{0});
    s.bits = 16;
    if (fromFile) {
        uint16_t sum = 0;  // wraps at 16 bits, as the format's deltas do
        for (uint32_t k = 0; k < s.length; ++k) {
            sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(s.data[k]));
            s.data[k] = static_cast<int16_t>(sum);
        }
    }
    // One entry past the loop, so interpolation across the loop end needs no test.
    uint32_t loopEnd = s.loopStart + s.loopLength;
    if (s.loopType == kLoopPingPong)
        s.data[loopEnd] = s.data[loopEnd - 1];
    else if (s.loopType == kLoopForward)
        s.data[loopEnd] = s.data[s.loopStart];
}

enum class InstrumentResult { kRead, kFileEnded, kFailed };

InstrumentResult readInstrument(Song& song, XmReader& in, int32_t index) {
    Instrument& instrument = song.instruments[static_cast<size_t>(index)];
    int64_t start = in.tell();
    if (!in.fits(start, kInstrumentFixedBytes)) return InstrumentResult::kFileEnded;
    uint32_t headerSize = in.u32();
    if (headerSize < kInstrumentFixedBytes) {
        in.fail(LoadMessage::kInstrumentHeaderSize, index + 1, headerSize);
        return InstrumentResult::kFailed;
    }
    int64_t sampleHeaders = start + headerSize;
    if (!in.fits(sampleHeaders, 0)) return InstrumentResult::kFileEnded;
    in.skip(23);  // name, type
    uint16_t sampleCount = in.u16();
    if (sampleCount > kMaxSamplesPerInstrument) {
        in.fail(LoadMessage::kTooManySamples, index + 1, sampleCount);
        return InstrumentResult::kFailed;
    }
    if (sampleCount == 0) {
        in.seek(sampleHeaders);
        return InstrumentResult::kRead;
    }
    if (!readInstrumentHeader(in, instrument, index)) return InstrumentResult::kFailed;
    if (!in.fits(sampleHeaders, kSampleHeaderBytes * sampleCount)) {
        static_cast<InstrumentSettings&>(instrument) = {};
        return InstrumentResult::kFileEnded;
    }

    in.seek(sampleHeaders);
    SampleHeader headers[kMaxSamplesPerInstrument];
    for (int32_t j = 0; j < sampleCount; ++j) headers[j] = readSampleHeader(in);

    int64_t dataStart = in.tell();
    for (int32_t j = 0; j < sampleCount; ++j) {
        const SampleHeader& h = headers[j];
        // Frames the data can hold: what remains of the file, or whatever the
        // hook supplies up to its size limit.
        uint32_t maxFrames = UINT32_MAX;
        if (song.sampleHook) {
            if (h.length > kMaxHookSampleBytes) {
                in.fail(LoadMessage::kSampleTooLong, index + 1, j + 1, h.length);
                return InstrumentResult::kFailed;
            }
        } else {
            int64_t remaining = std::max<int64_t>(in.size() - dataStart, 0);
            maxFrames = static_cast<uint32_t>((h.type & kType16Bit) ? remaining / 2 : remaining);
        }
        SampleCuts cuts;
        instrument.ownedSamples[static_cast<size_t>(j)] = makeSample(h, maxFrames, cuts);
        Sample& s = *instrument.ownedSamples[static_cast<size_t>(j)];
        if (cuts.length)
            in.repair(LoadMessage::kSampleDataCut, index + 1, j + 1, s.length,
                      (h.type & kType16Bit) ? h.length / 2 : h.length);
        if (cuts.loop)
            in.repair(LoadMessage::kSampleLoopPastEnd, index + 1, j + 1);
        instrument.samples[static_cast<size_t>(j)] = &s;

        if (s.length != 0) {
            int32_t byteCount = static_cast<int32_t>(s.length * (s.bits / 8));
            s.data = std::vector<int16_t>(s.length + kSampleGuardFrames);
            uint8_t* stored = reinterpret_cast<uint8_t*>(s.data.data());
            if (song.sampleHook)
                song.sampleHook(stored, byteCount, s.bits, index, j);
            else
                in.bytes(stored, byteCount);
            widenSampleData(s, !song.sampleHook);
        }
        // The next sample starts after all the bytes this header states, also
        // when an odd 16-bit length leaves a byte over.
        dataStart += h.length;
        in.seek(dataStart);
    }
    instrument.sampleCount = sampleCount;
    return InstrumentResult::kRead;
}

}  // namespace

bool readInstruments(Song& song, XmReader& in) {
    song.instruments = std::vector<Instrument>(static_cast<size_t>(song.instrumentCount));
    for (int32_t i = 0; i < song.instrumentCount; ++i) {
        switch (readInstrument(song, in, i)) {
            case InstrumentResult::kRead: break;
            case InstrumentResult::kFileEnded:
                in.repair(LoadMessage::kInstrumentsCut, i + 1, song.instrumentCount);
                return true;
            case InstrumentResult::kFailed: return false;
        }
    }
    return true;
}
