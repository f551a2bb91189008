#pragma once

#include "music/audio_device.h"

namespace platform {

// The sound card, as the music player's AudioDevice: the device's callback
// copies from the ring at the play cursor and advances a 64-bit count of
// bytes played. Opening fails when the system has no audio device (SDL does
// not fall back to a silent driver by itself).
AudioDevice& systemAudioDevice();

}  // namespace platform
