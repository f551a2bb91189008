#include "tools/preview/file_watch.h"

#include <chrono>
#include <cstdio>
#include <system_error>

namespace {

// Two seconds: FAT keeps times to two seconds, the C runtime's stat on
// Windows to one.
constexpr auto kCoarsestClockTick = std::chrono::seconds(2);

// FNV-1a over the file's bytes; 0 when it cannot be read.
uint64_t hashOfFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    uint64_t hash = 14695981039346656037ull;
    unsigned char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        for (size_t i = 0; i < got; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
    }
    std::fclose(file);
    return hash;
}

}  // namespace

bool FileWatch::Look::operator==(const Look& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    if (time != other.time || size != other.size) return false;
    return !(recent && other.recent) || contentHash == other.contentHash;
}

FileWatch::FileWatch(std::string path) : path_(std::move(path)), last_(look()) {}

FileWatch::Look FileWatch::look() const {
    Look seen;
    std::error_code error;
    const std::filesystem::path file(path_);
    seen.time = std::filesystem::last_write_time(file, error);
    if (error) return seen;
    seen.size = std::filesystem::file_size(file, error);
    if (error) return seen;
    seen.exists = true;
    const auto age = std::filesystem::file_time_type::clock::now() - seen.time;
    seen.recent = age < kCoarsestClockTick;
    if (seen.recent) seen.contentHash = hashOfFile(path_);
    return seen;
}

bool FileWatch::changed() {
    const Look now = look();
    const bool differs = !(now == last_);
    last_ = now;
    return differs;
}
