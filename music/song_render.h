#pragma once

#include <cstdint>
#include <vector>

struct Song;

// Renders a song offline through the same ring and mixBlock that feed the
// audio device, as fast as the processor allows. The song itself is only
// read, but the render runs on the player's one set of running state: the
// mixer's voices and rate (`mixer`), the position and channels (`playback`),
// the ring (`output`) and the end-of-pass watch below. So no song may be
// playing on a device, and only one render may run, meanwhile: two songs
// cannot render at once, interleaved or on two threads.

// A render streamed block by block into the caller's buffers, from the start
// of the song: memory stays at one ring whatever the length.
class SongRenderer {
public:
    // With `onePass` the render ends after one pass through the song: at the
    // first row start that returns to a row already played outside a running
    // pattern loop (the restart after the last order, or a jump back).
    SongRenderer(const Song& song, int32_t rate, bool onePass);
    ~SongRenderer();
    SongRenderer(const SongRenderer&) = delete;
    SongRenderer& operator=(const SongRenderer&) = delete;

    // Writes the next frames (16-bit stereo, interleaved) into `destination`
    // and returns how many: fewer than `frames` only once one pass has ended
    // (0 from then on), or when the song could not start.
    int32_t render(int16_t* destination, int32_t frames);
    int64_t framesRendered() const { return delivered_; }

private:
    const Song& song_;
    bool started_ = false;
    int32_t readBlock_ = 0;
    int32_t readOffset_ = 0;  // frames of readBlock_ already delivered
    int64_t delivered_ = 0;
};

// The whole render at once: `frames` frames at `rate` from the start of the
// song.
std::vector<int16_t> renderSong(const Song& song, int32_t rate, int64_t frames);

// The frames of one pass through the song, at most `maxFrames`.
std::vector<int16_t> renderSongOnce(const Song& song, int32_t rate, int64_t maxFrames);
