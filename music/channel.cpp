/*
 * Ties a channel to the song data it plays. resetFinetunes copies each sample's finetune into one
 * flat table for the play, which E5x may rewrite. lookUpSound resolves the channel's instrument
 * and note through the keymap to an instrument, a sample and a pointer into that table, and
 * resetInstrument restores what a newly struck instrument brings. The table must be reset for the
 * same song before any lookup, and refilling it can move its storage, leaving earlier finetune
 * pointers dangling.
 */
#include "music/channel.h"

namespace {

// A keymap entry at or past this names no sample; it also stands in for notes beyond the keymap.
constexpr uint8_t kFirstKeymapMiss = kMaxSamplesPerInstrument;

}  // namespace

void resetFinetunes(SampleFinetunes& finetunes, const Song& song) {
    // Instrument times kMaxSamplesPerInstrument plus slot; slots without a sample keep 0.
    finetunes.slots.assign(song.instruments.size() * kMaxSamplesPerInstrument, 0);
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        for (size_t j = 0; j < kMaxSamplesPerInstrument; ++j) {
            const Sample* sample = song.instruments[i].samples[j];
            if (sample != nullptr) finetunes.slots[i * kMaxSamplesPerInstrument + j] = sample->finetune;
        }
    }
    finetunes.empty = emptySample.finetune;
}

ChannelSound lookUpSound(const Song& song, SampleFinetunes& finetunes, const Channel& channel) {
    // An instrument past the header's count or the loaded list plays the empty sample, whose
    // finetune entry is shared.
    if (channel.instrument >= song.instrumentCount || channel.instrument >= song.instruments.size()) {
        return {&emptyInstrument, &emptySample, &finetunes.empty};
    }
    const Instrument& instrument = song.instruments[channel.instrument];
    const uint8_t slot = channel.note < kKeymapNotes ? instrument.keymap[channel.note] : kFirstKeymapMiss;
    const Sample* sample = slot < kFirstKeymapMiss ? instrument.samples[slot] : nullptr;
    // A missing sample keeps the real instrument but sends finetune writes to the shared empty
    // entry, so E5x there reaches no other sample.
    if (sample == nullptr || sample == &emptySample) return {&instrument, &emptySample, &finetunes.empty};
    const size_t key = size_t(channel.instrument) * kMaxSamplesPerInstrument + slot;
    return {&instrument, sample, &finetunes.slots[key]};
}

void resetInstrument(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.pan = sample.pan;
    restartEnvelope(channel.volumeEnvelope, kMaximumVolume);
    restartEnvelope(channel.panningEnvelope, kPanningCentre);
    channel.keyOff = 0;
    channel.fadeoutVolume = kFixedOne;
    channel.autoVibrato = {};
    // Waveforms 0-3 restart at position 0; 4 and up keep their phase across notes.
    if (channel.vibrato.waveform < 4) channel.vibrato.position = 0;
    if (channel.tremolo.waveform < 4) channel.tremolo.position = 0;
    channel.tremor.counter = 0;
    channel.updateFlags |= kUpdateVolume | kUpdatePan;
}

