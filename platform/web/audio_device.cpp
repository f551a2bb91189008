// Sound through Web Audio. The ring and the play count work as on the
// desktop: the browser's audio callback reads the ring at the play cursor and
// counts the bytes it took. Without threads that callback also does the
// output thread's work (mixing the blocks the cursor left); with threads
// (shared memory) an AudioWorklet reads the ring straight from the program's
// memory while the output thread mixes on a thread of its own.
#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/audio_device.h"
#include "platform/web/page.h"

#ifndef __EMSCRIPTEN_PTHREADS__
namespace {

constexpr int kChannels = 2;
constexpr float kSampleScale = 1.0f / 32768.0f;  // exact: a float holds every 16-bit sample

}  // namespace
#endif

EM_JS(int, vorn_audio_open, (int sampleRate), { return Module.vorn.audio.open(sampleRate) ? 1 : 0; });
EM_JS(void, vorn_audio_start, (const void* ring, unsigned bytes, void* played),
      { Module.vorn.audio.start(ring, bytes, played); });
EM_JS(void, vorn_audio_stop, (), { Module.vorn.audio.stop(); });

namespace platform {
namespace {

class WebAudioDevice final : public AudioDevice {
public:
    bool open(int32_t sampleRate) override {
        // A still plays nothing.
        if (page::showsStill()) return false;
        return vorn_audio_open(sampleRate) != 0;
    }

    void start(const int16_t* ring, uint32_t bytes) override {
        ring_ = ring;
        ringBytes_ = bytes;
        cursor_ = 0;
        played_.store(0, std::memory_order_release);
        vorn_audio_start(ring, bytes, &played_);
    }

    uint64_t playedBytes() override { return played_.load(std::memory_order_acquire); }

    void reset() override {
        vorn_audio_stop();
        ring_ = nullptr;
        ringBytes_ = 0;
        played_.store(0, std::memory_order_release);
    }

    void close() override { reset(); }

#ifndef __EMSCRIPTEN_PTHREADS__
    bool takeRefills(void (*refill)(uint64_t)) override {
        refill_ = refill;
        return true;
    }

    // The page's audio callback, on the page's only thread: `frames` frames
    // from the ring at the cursor as two planes of floats (left, then
    // right), then the blocks the cursor left are mixed again.
    const float* pull(int32_t frames) {
        planes_.assign(size_t(frames) * kChannels, 0.0f);
        if (ring_ == nullptr || ringBytes_ == 0) return planes_.data();
        const uint32_t ringFrames = ringBytes_ / (kChannels * sizeof(int16_t));
        for (int32_t i = 0; i < frames; ++i) {
            planes_[size_t(i)] = float(ring_[cursor_ * 2]) * kSampleScale;
            planes_[size_t(frames + i)] = float(ring_[cursor_ * 2 + 1]) * kSampleScale;
            cursor_ = (cursor_ + 1) % ringFrames;
        }
        played_.fetch_add(uint64_t(frames) * kChannels * sizeof(int16_t), std::memory_order_acq_rel);
        if (refill_ != nullptr) refill_(playedBytes());
        return planes_.data();
    }
#endif

private:
    const int16_t* ring_ = nullptr;
    uint32_t ringBytes_ = 0;
    uint32_t cursor_ = 0;  // frame of the ring under the play cursor
    // With threads the worklet adds to this in shared memory.
    std::atomic<uint64_t> played_{0};
#ifndef __EMSCRIPTEN_PTHREADS__
    void (*refill_)(uint64_t) = nullptr;
    std::vector<float> planes_;
#endif
};

WebAudioDevice& device() {
    static WebAudioDevice d;
    return d;
}

}  // namespace

AudioDevice& systemAudioDevice() { return device(); }

}  // namespace platform

#ifndef __EMSCRIPTEN_PTHREADS__
extern "C" EMSCRIPTEN_KEEPALIVE const float* vorn_audio_pull(int frames) { return platform::device().pull(frames); }
#endif
