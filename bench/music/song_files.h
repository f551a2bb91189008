#pragma once

// The songs the music benchmarks play besides our own: the files named on the
// command line, or else the shared XM corpus. A clone without the corpus
// beside it measures our song alone and says why.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace benchsongs {

inline std::vector<std::string> corpusSongs() {
    const std::filesystem::path folder = VORN_SHARED_DIR "/xm-corpus/songs";
    std::vector<std::string> paths;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        paths.push_back(it->path().string());
    if (error) {
        std::printf("XM corpus missing (%s: %s): measuring our own song only\n", folder.string().c_str(),
                    error.message().c_str());
        return {};
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace benchsongs
