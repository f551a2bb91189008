/*
 * Renders a song to interleaved 16-bit stereo PCM by copying frames out of the output ring and
 * mixing fresh frames into each block once it has been delivered. For a single pass, the
 * constructor puts watchedTick in front of playback's tick handler; it notes the frame where
 * PassWatch sees the pass end, and render stops delivering at that frame. The watch is one global
 * EndWatch that the destructor removes, restoring the handler it wrapped.
 */
#include "music/song_render.h"

#include <algorithm>
#include <memory>

#include "music/output.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "music/song_pass.h"

namespace {

// The frame at which one pass through the song ends.
struct EndWatch {
    PassWatch pass;
    int64_t framesBefore = 0;
    // Stays -1 until the pass ends.
    int64_t endFrame = -1;
    TickHandler tick = nullptr;
};
std::unique_ptr<EndWatch> watch;

void watchedTick(const Song& song, Playback& playback) {
    // framesBefore has not yet counted this tick, so endFrame is the first frame of the row that
    // begins the repeat.
    if (watch->endFrame < 0 && watch->pass.endsPass(song, playback)) watch->endFrame = watch->framesBefore;
    if (watch->tick != nullptr) watch->tick(song, playback);
    watch->framesBefore += playback.samplesPerTick;
}

std::vector<int16_t> renderAll(const Song& song, int32_t rate, int64_t maxFrames, bool onePass) {
    std::vector<int16_t> pcm;
    // A zero or negative limit renders nothing and never starts the song.
    if (maxFrames <= 0) return pcm;
    SongRenderer renderer(song, rate, onePass);
    constexpr int32_t kChunk = 4096;
    int32_t got = 0;
    do {
        // Each round asks for up to 4096 frames, grows the buffer by two samples per frame for
        // them, and then trims it to what was actually delivered.
        const auto want = int32_t(std::min<int64_t>(kChunk, maxFrames - renderer.framesRendered()));
        pcm.resize(size_t(renderer.framesRendered() + want) * 2);
        got = renderer.render(pcm.data() + size_t(renderer.framesRendered()) * 2, want);
        pcm.resize(size_t(renderer.framesRendered()) * 2);
        // A short render means the pass ended or the song never started.
        if (got < want) break;
    } while (renderer.framesRendered() < maxFrames);
    return pcm;
}

}  // namespace

SongRenderer::SongRenderer(const Song& song, int32_t rate, bool onePass) : song_(song) {
    if (onePass) {
        watch = std::make_unique<EndWatch>();
        // The current handler is kept, both for watchedTick to call and for the destructor to put
        // back.
        watch->tick = playback.tickHandler;
        playback.tickHandler = watchedTick;
    }
    configureOutput(rate);
    // After the prefill the ring holds the song's first output.ringFrames frames.
    started_ = prepareSong(&song);
}

SongRenderer::~SongRenderer() {
    if (started_) stopSong(&song_);
    if (watch) {
        playback.tickHandler = watch->tick;
        watch.reset();
    }
}

int32_t SongRenderer::render(int16_t* destination, int32_t frames) {
    if (!started_) return 0;
    // The ring's size in whole blocks, used to wrap readBlock_.
    const int32_t blocks = output.ringFrames / output.blockFrames;
    int32_t done = 0;
    while (done < frames) {
        // At most the rest of the current block is copied in one step.
        int64_t n = std::min(frames - done, output.blockFrames - readOffset_);
        // The mixer runs a ring ahead of what is delivered, so the end of a
        // pass is known before the delivery reaches it.
        if (watch && watch->endFrame >= 0) n = std::min(n, watch->endFrame - delivered_);
        // Reaching endFrame leaves nothing to deliver, so render returns fewer frames than asked.
        if (n <= 0) break;
        const int16_t* first = output.buffer.data() + (size_t(readBlock_) * output.blockFrames + size_t(readOffset_)) * 2;
        std::copy_n(first, size_t(n) * 2, destination + size_t(done) * 2);
        done += int32_t(n);
        delivered_ += n;
        readOffset_ += int32_t(n);
        if (readOffset_ == output.blockFrames) {
            // The block is delivered: mix the song's next frames into it.
            readOffset_ = 0;
            mixBlock();
            // Moves on to the next block, wrapping to block 0 after the last.
            readBlock_ = (readBlock_ + 1) % blocks;
        }
    }
    return done;
}

std::vector<int16_t> renderSong(const Song& song, int32_t rate, int64_t frames) {
    return renderAll(song, rate, frames, false);
}

std::vector<int16_t> renderSongOnce(const Song& song, int32_t rate, int64_t maxFrames) {
    return renderAll(song, rate, maxFrames, true);
}
