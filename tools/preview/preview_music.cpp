#include "tools/preview/preview_music.h"

#include <algorithm>
#include <cmath>

#include "data/data.h"
#include "music/output.h"
#include "music/song_file.h"

namespace {

constexpr int32_t kPlayRate = 44100;

}  // namespace

PreviewMusic::PreviewMusic(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) watch_ = std::make_unique<FileWatch>(path_);
}

PreviewMusic::~PreviewMusic() {
    if (deviceOpen_) closeAudio();
    freeSong(std::move(song_));
    if (deviceOpen_) setAudioDevice(nullptr);
}

bool PreviewMusic::load(std::string& error) {
    // A build without a song previews in silence.
    if (path_.empty() && songBytes().empty()) return true;
    std::unique_ptr<Song> song = path_.empty() ? loadSongBytes(songBytes(), "the embedded song", error)
                                               : loadSongFile(path_.c_str(), error);
    if (!song) return false;
    freeSong(std::move(song_));  // stopped first if it plays
    song_ = std::move(song);
    return true;
}

bool PreviewMusic::openDevice(AudioDevice& device) {
    setAudioDevice(&device);
    deviceOpen_ = openAudio(kPlayRate);
    if (!deviceOpen_) setAudioDevice(nullptr);
    return deviceOpen_;
}

void PreviewMusic::follow(bool playing, double seconds) {
    if (!deviceOpen_ || !song_) return;
    if (!playing) {
        stopSong(song_.get());
        return;
    }
    playSongFrom(song_.get(), std::llround(std::max(0.0, seconds) * kPlayRate));
}

std::optional<std::string> PreviewMusic::reloadIfChanged(bool playing, double seconds) {
    if (!watch_ || !watch_->changed()) return std::nullopt;
    std::string error;
    if (!load(error)) return error;
    follow(playing, seconds);
    return std::string();
}
