#pragma once

// Helpers for the player's tests: sample records made as the loader leaves
// them, and a song built with the XM builder, stepped tick by tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/output.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "xm_builder.h"

namespace playertest {

// A Sample as loaded: `frames` then kSampleGuardFrames entries of `tail`,
// and the loop guard the loader writes.
inline Sample makeSample(const std::vector<int16_t>& frames, uint8_t loopType = kLoopNone, uint32_t loopStart = 0,
                         uint32_t loopLength = 0, int16_t tail = 0) {
    Sample s;
    s.length = uint32_t(frames.size());
    s.data = frames;
    s.data.resize(frames.size() + kSampleGuardFrames, tail);
    s.loopType = loopType;
    s.loopStart = loopType == kLoopNone ? 0 : loopStart;
    s.loopLength = loopType == kLoopNone ? s.length : loopLength;
    const uint32_t end = s.loopStart + s.loopLength;
    if (loopType == kLoopForward) s.data[end] = s.data[s.loopStart];
    if (loopType == kLoopPingPong) s.data[end] = s.data[end - 1];
    s.volume = 64;
    s.pan = 128;
    s.bits = 16;
    return s;
}

inline std::vector<int16_t> ramp(int count, int16_t scale = 1) {
    std::vector<int16_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[size_t(i)] = int16_t(i * scale);
    return v;
}

// A voice playing `sample` from `position` at `step` frames per output frame,
// with its gains already at the targets: the factor is 1 on the left (pan 0,
// volume 255) so the left output is the interpolated sample itself.
inline Voice& unityVoice(const Sample& sample, uint32_t position, uint32_t stepInteger = 1,
                         uint32_t stepFraction = 0, int slot = 0) {
    resetVoices();
    Voice& v = mixer.voices[slot];
    v.sample = &sample;
    v.position = position;
    v.stepInteger = stepInteger;
    v.stepFraction = stepFraction;
    setVoicePan(v, 0);
    setVoiceVolume(v, 255);
    v.gainLeft = v.targetLeft * 256;
    v.gainRight = v.targetRight * 256;
    v.rampTargetLeft = v.targetLeft;
    v.rampTargetRight = v.targetRight;
    return v;
}

// The left channel of `frames` mixed frames.
inline std::vector<float> mixLeft(int32_t frames) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixVoices(out.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) left[size_t(i)] = out[size_t(i) * 2];
    return left;
}

// One instrument with one 8-bit sample (`frames` frames of a steady tone),
// keymap all on sample 0.
inline xmtest::XmInstrument toneInstrument(int frames = 408, uint8_t loopType = 0, uint32_t loopStart = 0,
                                           uint32_t loopLength = 0) {
    std::vector<int8_t> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) pcm[size_t(i)] = int8_t((i % 16) < 8 ? 100 : -100);
    xmtest::XmInstrument instrument;
    xmtest::XmSample sample = xmtest::XmSample::pcm8(pcm);
    sample.type = loopType;
    sample.loopStart = loopStart;
    sample.loopLength = loopLength;
    instrument.samples.push_back(sample);
    return instrument;
}

using Cells = std::vector<xmtest::XmPattern::Entry>;

// A module of `channels` channels, one 64-row pattern holding `cells`, the
// tone instrument, at `speed` ticks per row and BPM 125.
inline xmtest::XmModule toneModule(const Cells& cells, uint16_t speed = 6, uint16_t channels = 2) {
    xmtest::XmModule m;
    m.channels = channels;
    m.tempo = speed;
    m.patterns[0].cells = cells;
    m.instruments.push_back(toneInstrument());
    return m;
}

// A loaded song, ready for its first tick at 44100 Hz.
class TickPlayer {
public:
    explicit TickPlayer(const xmtest::XmModule& module, int32_t rate = 44100) {
        configureOutput(rate);
        song_ = xmtest::loadModule(module);
        if (song_) resetPlayback(*song_);
    }
    ~TickPlayer() {
        if (song_) freeSong(std::move(song_));
    }
    bool loaded() const { return song_ != nullptr; }
    const Song& song() { return *song_; }
    Playback& playback() { return ::playback; }
    // Runs one tick and returns the song's tick number it ran.
    int32_t tick() {
        const int32_t ran = ::playback.tick;
        ::playback.tickHandler(*song_, ::playback);
        return ran;
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) tick();
    }
    // One tick, then the frames up to the next one through the mixer, as
    // mixBlock interleaves them; returns those frames (left, right).
    std::vector<float> tickAndMix() {
        tick();
        std::vector<float> out(size_t(::playback.samplesPerTick) * 2, 0.0f);
        mixVoices(out.data(), ::playback.samplesPerTick);
        return out;
    }
    Channel& channel(int k) { return ::playback.channels[k]; }
    // The (order position, row) of every row started during `count` ticks.
    std::vector<std::pair<int32_t, int32_t>> rowStarts(int count) {
        std::vector<std::pair<int32_t, int32_t>> started;
        for (int i = 0; i < count; ++i) {
            if (::playback.tick == 0) {
                const Playback& p = ::playback;
                started.emplace_back(p.nextOrder >= 0 ? p.nextOrder : p.orderPosition, p.nextRow >= 0 ? p.nextRow : p.row);
            }
            tick();
        }
        return started;
    }

private:
    std::unique_ptr<Song> song_;
};

}  // namespace playertest
