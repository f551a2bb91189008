#include "scene/source/scene_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "scene/source/scene_compiler.h"

bool isSceneSource(std::span<const uint8_t> content) {
    if (content.size() >= 3 && content[0] == 0xEF && content[1] == 0xBB && content[2] == 0xBF) {
        content = content.subspan(3);
    }
    if (content.empty() || std::find(content.begin(), content.end(), uint8_t(0)) != content.end()) return false;
    const uint8_t first = content[0];
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return letter || first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '#' || first == '/';
}

bool readSceneFile(const std::string& path, SceneFile& out, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    bool failed = std::ferror(f) != 0;
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = path + ": cannot read: " + std::strerror(readErrno);
        return false;
    }
    if (isSceneSource(bytes)) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        SceneFile compiled;
        if (!compileSceneSource(text, path, compiled, error)) return false;
        out = std::move(compiled);
        return true;
    }
    out.bytes = std::move(bytes);
    out.timeline.reset();
    return true;
}

bool writeFileWhole(const std::string& path, std::span<const uint8_t> data, std::string& error) {
    const std::string temporary = path + ".vorn-partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = path + ": cannot write: " + std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path + ": cannot write: " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
