/*
 * Plays an XM module through the intro's audio output at 44100 Hz. Every 100 ms it shows the
 * order, row and time of what has been heard, all taken from the device's count of bytes played.
 * runPlay loads the song, installs the system audio device, opens it and starts the song.
 * showPlaying then polls until Ctrl-C, SIGTERM or the --seconds limit, after which the audio is
 * closed, the song freed and the device unset.
 */
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "music/audio_device.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "platform/audio_device.h"
#include "tools/args/args.h"
#include "tools/vorn/commands.h"

namespace {

constexpr int32_t kPlayRate = 44100;
constexpr auto kDisplayInterval = std::chrono::milliseconds(100);

// The signal handler writes this flag and the display loop reads it; a volatile sig_atomic_t is
// what a handler may write.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn play FILE.xm [--seconds N]\n\n"
                 "Plays the XM module FILE on the audio device at 44100 Hz through the intro's\n"
                 "player (the looping two-second ring and its output thread) and shows the order\n"
                 "position, row and time of what is heard. The song loops; Ctrl-C ends it, or\n"
                 "--seconds N after N seconds.\n\n"
                 "Without a sound card, SDL_AUDIODRIVER=dummy plays into nothing and\n"
                 "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=OUT.raw writes what is played.\n");
}

// Shows what is heard until Ctrl-C, or for `seconds` when above 0.
void showPlaying(AudioDevice& device, int32_t songLength, double seconds) {
    // Both signals only set the flag, so the loop ends normally and runPlay still closes the audio
    // and frees the song.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    const auto start = std::chrono::steady_clock::now();
    while (!interrupted) {
        const uint64_t played = device.playedBytes();
        const HeardPosition heard = heardPositionAt(played);
        // Bytes become seconds: a frame is kBytesPerFrame bytes, and 44100 frames make one second.
        const double time = double(played) / (double(kBytesPerFrame) * kPlayRate);
        // The leading carriage return rewrites the same console line each time.
        std::printf("\rorder %3d/%d  row %3d  time %7.2f s", heard.orderPosition, songLength, heard.row, time);
        std::fflush(stdout);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The limit is checked after a line is shown, so at least one line always appears, and the
        // end can come up to one sleep of 100 ms past N.
        if (seconds > 0 && elapsed.count() >= seconds) break;
        std::this_thread::sleep_for(kDisplayInterval);
    }
}

}  // namespace

int runPlay(int argc, char** argv) {
    const char* path = nullptr;
    double seconds = 0;
    const args::CommandLine line(
        "vorn play", usage,
        {args::value("--seconds", "a number above 0",
                     [&](const char* text) { return args::readNumber(text, seconds) && seconds > 0; })},
        {args::required(path, "no module given")});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;

    std::string error;
    std::unique_ptr<Song> song = loadSongFile(path, error);
    if (!song) {
        std::fprintf(stderr, "vorn play: %s\n", error.c_str());
        return 1;
    }
    AudioDevice& device = platform::systemAudioDevice();
    setAudioDevice(&device);
    if (!openAudio(kPlayRate)) {
        std::fprintf(stderr,
                     "vorn play: the audio device cannot be opened at %d Hz (without a sound card, "
                     "try SDL_AUDIODRIVER=dummy)\n",
                     kPlayRate);
        return 1;
    }
    const int32_t songLength = song->songLength;
    playSong(song.get());

    showPlaying(device, songLength, seconds);
    std::printf("\n");
    closeAudio();
    freeSong(std::move(song));
    setAudioDevice(nullptr);
    return 0;
}
