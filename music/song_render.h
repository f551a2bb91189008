#pragma once

#include <cstdint>
#include <vector>

struct Song;

// Renders a song offline through the same ring and mixBlock that feed the
// audio device, as fast as the processor allows. Uses the player's global
// output state: no song may be playing on a device meanwhile.

// Renders `frames` frames (16-bit stereo, interleaved) at `rate` from the
// start of the song.
std::vector<int16_t> renderSong(Song& song, int32_t rate, int64_t frames);

// The frames of one pass through the song: up to the first row start that
// returns to a row already played outside a running pattern loop (the
// restart after the last order, or a jump back), at most `maxFrames`.
std::vector<int16_t> renderSongOnce(Song& song, int32_t rate, int64_t maxFrames);
