// The waveOut device: one header over the whole ring, looping for ever; the
// play position is asked of the device in bytes.
#include "platform/audio_device.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/played_bytes_counter.h"

namespace platform {
namespace {

constexpr WORD kChannels = 2;
constexpr WORD kBitsPerSample = 16;

class WaveOutDevice final : public AudioDevice {
public:
    bool open(int32_t sampleRate) override {
        close();
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = kChannels;
        format.nSamplesPerSec = DWORD(sampleRate);
        format.wBitsPerSample = kBitsPerSample;
        format.nBlockAlign = kChannels * kBitsPerSample / 8;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        format.cbSize = 0;
        if (waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            device_ = nullptr;
            return false;
        }
        return true;
    }

    void start(const int16_t* ring, uint32_t bytes) override {
        if (!device_) return;
        reset();
        header_.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
        header_.dwBufferLength = bytes;
        header_.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header_.dwLoops = 0xFFFFFFFFu;  // endless
        waveOutPrepareHeader(device_, &header_, sizeof header_);
        played_.restart();
        waveOutWrite(device_, &header_, sizeof header_);
    }

    // Called by the output thread only.
    uint64_t playedBytes() override {
        if (!device_) return 0;
        MMTIME time{};
        time.wType = TIME_BYTES;
        // A driver that cannot count bytes answers in a format it can.
        DevicePosition position;
        position.ok = waveOutGetPosition(device_, &time, sizeof time) == MMSYSERR_NOERROR;
        position.unit = time.wType == TIME_BYTES     ? DevicePosition::Unit::Bytes
                        : time.wType == TIME_SAMPLES ? DevicePosition::Unit::Samples
                                                     : DevicePosition::Unit::Other;
        position.value = time.wType == TIME_SAMPLES ? time.u.sample : time.u.cb;
        return played_.update(position);
    }

    void reset() override {
        if (!device_) return;
        waveOutReset(device_);
        unprepare();
    }

    void close() override {
        if (!device_) return;
        reset();
        waveOutClose(device_);
        device_ = nullptr;
    }

    void raiseCurrentThreadPriority() override {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    }

private:
    // A device refuses to unprepare a header it is still playing: reset first.
    void unprepare() {
        if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header_, sizeof header_);
        header_ = WAVEHDR{};
    }

    HWAVEOUT device_ = nullptr;
    WAVEHDR header_{};
    PlayedBytesCounter played_{kChannels * kBitsPerSample / 8};
};

// Not a function's own static, which would need the runtime's thread-safe
// guard: the device is asked for on the main thread only.
WaveOutDevice device;

}  // namespace

AudioDevice& systemAudioDevice() { return device; }

}  // namespace platform
