#include "platform/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {
namespace {

constexpr int kChannels = 2;
constexpr Uint16 kCallbackFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
public:
    bool open(int32_t sampleRate) override {
        close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kChannels;
        wanted.samples = kCallbackFrames;
        wanted.callback = &SdlAudioDevice::fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the hardware takes, so
        // the ring's byte positions stay the device's.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    void start(const int16_t* ring, uint32_t bytes) override {
        if (device_ == 0) return;
        SDL_LockAudioDevice(device_);
        ring_ = reinterpret_cast<const Uint8*>(ring);
        ringBytes_ = bytes;
        cursor_ = 0;
        played_.store(0, std::memory_order_release);
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
    }

    uint64_t playedBytes() override { return played_.load(std::memory_order_acquire); }

    void reset() override {
        if (device_ == 0) return;
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
        ring_ = nullptr;
        ringBytes_ = 0;
        cursor_ = 0;
        played_.store(0, std::memory_order_release);
        SDL_UnlockAudioDevice(device_);
    }

    void close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        ring_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void raiseCurrentThreadPriority() override { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }

    void ringWritten() override { written_.fetch_add(1, std::memory_order_release); }

private:
    // SDL's audio thread, with the device lock held.
    static void SDLCALL fill(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlAudioDevice*>(user);
        if (self->ring_ == nullptr || self->ringBytes_ == 0) {
            std::memset(stream, 0, size_t(length));
            return;
        }
        // Pairs with ringWritten: the blocks the output thread rewrote are
        // read here one lap later.
        (void)self->written_.load(std::memory_order_acquire);
        uint32_t left = uint32_t(length);
        while (left > 0) {
            const uint32_t n = std::min(left, self->ringBytes_ - self->cursor_);
            std::memcpy(stream, self->ring_ + self->cursor_, n);
            stream += n;
            left -= n;
            self->cursor_ = (self->cursor_ + n) % self->ringBytes_;
        }
        self->played_.fetch_add(uint64_t(length), std::memory_order_acq_rel);
    }

    SDL_AudioDeviceID device_ = 0;
    const Uint8* ring_ = nullptr;
    uint32_t ringBytes_ = 0;
    uint32_t cursor_ = 0;  // byte offset of the play cursor in the ring
    std::atomic<uint64_t> played_{0};
    std::atomic<uint64_t> written_{0};
};

SdlAudioDevice* made = nullptr;

}  // namespace

// Made on the first call and never released, as the renderer is: neither a
// guard for a function's own static nor a destructor at exit.
AudioDevice& systemAudioDevice() {
    if (made == nullptr) made = new SdlAudioDevice;
    return *made;
}

}  // namespace platform
