// The streamed render: whatever the caller's block sizes, the same frames as
// the whole render (whose checksums are pinned elsewhere), and a one-pass
// render ends on the same frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tests/support/unavailable.h"

namespace {

std::unique_ptr<Song> embeddedSong() {
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(songBytes(), "the embedded song", error);
    EXPECT_TRUE(song) << error;
    return song;
}

// Streams up to `limit` frames in blocks of `block` frames.
std::vector<int16_t> streamed(Song& song, int32_t rate, bool onePass, int32_t block, int64_t limit) {
    SongRenderer renderer(song, rate, onePass);
    std::vector<int16_t> pcm;
    std::vector<int16_t> buffer(size_t(block) * 2);
    while (renderer.framesRendered() < limit) {
        const int32_t got = renderer.render(buffer.data(), block);
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * 2);
        if (got < block) {
            EXPECT_EQ(renderer.render(buffer.data(), block), 0) << "frames after the end of the pass";
            break;
        }
    }
    pcm.resize(std::min<size_t>(pcm.size(), size_t(limit) * 2));
    return pcm;
}

// Block sizes around the ring's block of 882 frames at 44100 Hz, and a single
// frame.
const int32_t kBlocks[] = {1, 881, 882, 883, 10000};

TEST(SongRenderer, AnyBlockSizeGivesTheWholeRender) {
    if (songBytes().empty()) VORN_SKIP_UNAVAILABLE("no embedded song");
    std::unique_ptr<Song> song = embeddedSong();
    ASSERT_TRUE(song);
    const int64_t frames = 44100 * 5 + 17;
    const std::vector<int16_t> whole = renderSong(*song, 44100, frames);
    ASSERT_EQ(whole.size(), size_t(frames) * 2);
    for (int32_t block : kBlocks) {
        EXPECT_EQ(streamed(*song, 44100, false, block, frames), whole) << "blocks of " << block;
    }
    freeSong(std::move(song));
}

TEST(SongRenderer, OnePassEndsOnTheSameFrameWhateverTheBlocks) {
    if (songBytes().empty()) VORN_SKIP_UNAVAILABLE("no embedded song");
    std::unique_ptr<Song> song = embeddedSong();
    ASSERT_TRUE(song);
    const int64_t limit = int64_t(44100) * 600;
    const std::vector<int16_t> once = renderSongOnce(*song, 44100, limit);
    ASSERT_LT(once.size(), size_t(limit) * 2) << "the embedded song should end within ten minutes";
    for (int32_t block : {881, 10000}) {
        EXPECT_EQ(streamed(*song, 44100, true, block, limit), once) << "blocks of " << block;
    }
    // The song's own tick handler is back after a one-pass render.
    const std::vector<int16_t> again = renderSong(*song, 44100, int64_t(once.size() / 2) + 44100);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), again.begin()));
    freeSong(std::move(song));
}

}  // namespace
