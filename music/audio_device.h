#pragma once

#include <cstdint>

// The sound output the player needs, shaped like the one looping waveOut
// header it was written for: open at a rate (16-bit signed stereo PCM), start
// one ring that plays round and round, report how many bytes have been played
// since the start, stop, close. The platform layer supplies the real one;
// tests hand in their own.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // False when the device cannot play 16-bit stereo at `sampleRate`.
    virtual bool open(int32_t sampleRate) = 0;
    // Plays `bytes` bytes from `ring` in an endless loop, from its start. The
    // ring stays valid until reset() or close(); the caller rewrites the
    // parts the play position has left while it plays.
    virtual void start(const int16_t* ring, uint32_t bytes) = 0;
    // Bytes played since start(); never wraps.
    virtual uint64_t playedBytes() = 0;
    // Stops playing and forgets the ring.
    virtual void reset() = 0;
    virtual void close() = 0;

    // A device whose own callback can do the output thread's work (a browser
    // page without threads, where the audio callback is the only thing that
    // runs on time) takes `refill` and calls it with the bytes played after
    // each read of the ring; it returns true, and no output thread is started.
    virtual bool takeRefills(void (*refill)(uint64_t playedBytes)) {
        (void)refill;
        return false;
    }

    // Called on the output thread when it starts: the platform's highest
    // (time-critical) thread priority, where it can be had.
    virtual void raiseCurrentThreadPriority() {}

    // Called on the output thread after it rewrote blocks of the ring. A
    // device that reads the ring on a thread of its own must make the new
    // samples visible there: nothing else orders this rewrite before its read
    // of the same bytes one lap later (a release here, an acquire before
    // each read).
    virtual void ringWritten() {}
};
