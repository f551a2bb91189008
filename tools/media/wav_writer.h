#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A 16-bit stereo WAV file written block by block: the sizes in its header
// are filled in by finish. A writer destroyed unfinished removes its file,
// so a failed render never leaves a truncated WAV behind.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const char* path, int32_t rate, std::string& error);
    // `frames` frames of interleaved left/right samples.
    bool write(const int16_t* pcm, int32_t frames, std::string& error);
    bool finish(std::string& error);
    int64_t framesWritten() const { return frames_; }

private:
    bool fail(const char* what, std::string& error);
    void discard();

    FILE* file_ = nullptr;
    std::string path_;
    bool removable_ = false;  // a regular file of ours, not a device such as /dev/null
    int32_t rate_ = 0;
    int64_t frames_ = 0;
    std::vector<uint8_t> bytes_;  // one block in file order
};
