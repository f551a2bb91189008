/*
 * Writes interleaved 16-bit stereo PCM as a WAV file. open writes a 44-byte header with zero
 * sizes, write appends each block in little-endian order, and finish seeks back to rewrite the
 * header with the real sizes before closing. Every failure, and the destructor, goes through
 * discard, which closes the file and deletes it when it is a regular file, so only a successful
 * finish keeps it.
 */
#include "tools/media/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerFrame = 4;
// The RIFF sizes are 32 bits wide.
constexpr int64_t kMaximumDataBytes = 0xFFFFFFFFll - (kHeaderBytes - 8);

void putLe(uint8_t* out, uint32_t value, int bytes) {
    // Low byte first whatever the host's byte order; for example 0x1234 over 2 bytes becomes 34
    // 12.
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

void header(uint8_t* out, int32_t rate, uint32_t dataBytes) {
    std::memcpy(out, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the data.
    putLe(out + 4, kHeaderBytes - 8 + dataBytes, 4);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    putLe(out + 16, 16, 4);  // format chunk size
    putLe(out + 20, 1, 2);   // PCM
    putLe(out + 22, 2, 2);   // channels
    putLe(out + 24, uint32_t(rate), 4);
    putLe(out + 28, uint32_t(rate) * kBytesPerFrame, 4);  // bytes per second
    putLe(out + 32, kBytesPerFrame, 2);                    // block align
    putLe(out + 34, 16, 2);                                // bits per sample
    std::memcpy(out + 36, "data", 4);
    putLe(out + 40, dataBytes, 4);
}

}  // namespace

WavWriter::~WavWriter() { discard(); }

bool WavWriter::open(const char* path, int32_t rate, std::string& error) {
    discard();
    path_ = path;
    rate_ = rate;
    frames_ = 0;
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
        error = "cannot create '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    std::error_code ignored;
    removable_ = std::filesystem::is_regular_file(path_, ignored);
    // Sizes of an empty file for now; finish writes the real ones.
    uint8_t head[kHeaderBytes];
    header(head, rate, 0);
    if (std::fwrite(head, 1, sizeof head, file_) != sizeof head) return fail("write", error);
    return true;
}

bool WavWriter::write(const int16_t* pcm, int32_t frames, std::string& error) {
    // The check counts the frames already written plus this block, in 64 bits, and a block that
    // would pass the limit discards the whole file.
    if ((frames_ + frames) * kBytesPerFrame > kMaximumDataBytes) {
        error = "'" + path_ + "' would pass the 4 GB a WAV file can hold";
        discard();
        return false;
    }
    bytes_.resize(size_t(frames) * kBytesPerFrame);
    // i counts samples, two per frame, each stored as its two's-complement bits.
    for (size_t i = 0; i < size_t(frames) * 2; ++i) putLe(&bytes_[i * 2], uint16_t(pcm[i]), 2);
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) return fail("write", error);
    frames_ += frames;
    return true;
}

bool WavWriter::finish(std::string& error) {
    uint8_t head[kHeaderBytes];
    header(head, rate_, uint32_t(frames_ * kBytesPerFrame));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(head, 1, sizeof head, file_) != sizeof head)
        return fail("write", error);
    // file_ is cleared before fclose, so a later discard or the destructor never closes it a
    // second time, even when fclose fails.
    FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        error = "cannot write '" + path_ + "': " + std::strerror(errno);
        if (removable_) std::remove(path_.c_str());
        return false;
    }
    return true;
}

bool WavWriter::fail(const char* what, std::string& error) {
    error = std::string("cannot ") + what + " '" + path_ + "': " + std::strerror(errno);
    discard();
    return false;
}

void WavWriter::discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    if (removable_) std::remove(path_.c_str());
}
