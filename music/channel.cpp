#include "music/channel.h"

namespace {

constexpr uint8_t kFirstKeymapMiss = kMaxSamplesPerInstrument;

}  // namespace

ChannelSound lookUpSound(const Song& song, const Channel& channel) {
    if (channel.instrument >= song.instrumentCount || channel.instrument >= song.instruments.size()) {
        return {&emptyInstrument, &emptySample};
    }
    const Instrument& instrument = song.instruments[channel.instrument];
    const uint8_t slot = channel.note < kKeymapNotes ? instrument.keymap[channel.note] : kFirstKeymapMiss;
    Sample* sample = slot < kFirstKeymapMiss ? instrument.samples[slot] : nullptr;
    return {&instrument, sample != nullptr ? sample : &emptySample};
}

void resetInstrument(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.pan = sample.pan;
    restartEnvelope(channel.volumeEnvelope, kMaximumVolume);
    restartEnvelope(channel.panningEnvelope, kPanningCentre);
    channel.keyOff = 0;
    channel.fadeoutVolume = kFixedOne;
    channel.autoVibrato = {};
    if (channel.vibrato.waveform < 4) channel.vibrato.position = 0;
    if (channel.tremolo.waveform < 4) channel.tremolo.position = 0;
    channel.tremor.counter = 0;
    channel.updateFlags |= kUpdateVolume | kUpdatePan;
}

