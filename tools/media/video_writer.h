#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A video file with one H.264 picture stream (yuv420p) and one AAC sound
// stream, encoded in process through FFmpeg's libraries on a thread of its
// own, so that the caller draws the next picture while the last one is
// encoded. The container comes from the file name's extension (.mp4, .mkv,
// .mov). A writer destroyed unfinished removes its file: a failed or
// interrupted capture never leaves an unplayable file behind. After a
// failure every call returns false with the first error, until the next
// open.
struct VideoSettings {
    int width = 800;
    int height = 600;
    int fps = 60;
    int quality = 20;  // x264's constant rate factor: 0 lossless, 51 worst
    int32_t soundRate = 44100;
};

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Creates the file and writes its header.
    bool open(const char* path, const VideoSettings& settings, std::string& error);
    // The next picture, `width` x `height` RGBA rows with the bottom row
    // first (as GL reads them), scaled to fit the video's size with black
    // bars where the aspect ratios differ. Takes the pixels without copying
    // them and leaves in `rgba` a buffer of the same size for the next
    // picture. Waits while the encoder is a few pictures behind.
    bool writePicture(std::vector<uint8_t>& rgba, int width, int height, std::string& error);
    // The next `frames` frames of sound, interleaved 16-bit stereo.
    bool writeSound(const int16_t* pcm, int32_t frames, std::string& error);
    // Drains the encoders and completes the file.
    bool finish(std::string& error);
    // Stops and removes the file.
    void discard();

    // Seconds the encoder thread spent converting, encoding and writing, and
    // seconds the caller spent waiting for it.
    double encodeSeconds() const;
    double waitSeconds() const;

private:
    // False, with the error to report, when there is no file to write: none
    // opened, given up after a failure, or finished.
    bool writable(std::string& error) const;
    // Keeps the first failure's error and hands it back in `error`; false.
    bool remember(std::string& error);
    // remember, then discard the file.
    bool giveUp(std::string& error);

    struct State;
    std::unique_ptr<State> state_;
    std::string firstError_;
};
