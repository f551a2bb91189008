#pragma once

#include <memory>
#include <optional>
#include <string>

#include "music/audio_device.h"
#include "music/song.h"
#include "tools/preview/file_watch.h"

// The preview's song on the audio device, started wherever the preview's
// moment is. From a file it is watched: a saved song is loaded again and
// restarts at the same moment; one that does not load leaves the last good
// one playing. Uses the player's global output: one per process.
class PreviewMusic {
public:
    // An empty path takes the song held in the program.
    explicit PreviewMusic(std::string path);
    ~PreviewMusic();
    PreviewMusic(const PreviewMusic&) = delete;
    PreviewMusic& operator=(const PreviewMusic&) = delete;

    // Loads the song (none from a build that holds none); false with the
    // loader's message.
    bool load(std::string& error);
    // Opens the audio device (the system's, or a test's); false when it
    // cannot be opened (the preview then runs silent).
    bool openDevice(AudioDevice& device);

    // Plays from `seconds` into the song when `playing`, else stops.
    void follow(bool playing, double seconds);
    // Loads the song again when its file was saved, and restarts it at the
    // same moment. The message of the last failed load, or empty once a load
    // worked; null when nothing changed.
    std::optional<std::string> reloadIfChanged(bool playing, double seconds);

private:
    std::string path_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<Song> song_;
    bool deviceOpen_ = false;
};
