/*
 * Reads scene files and writes byte data to disk. readSceneFile reads the whole file, and
 * isSceneSource decides whether the content is text; text goes through compileSceneSource, and
 * anything else is kept as raw bytes with no timeline. writeFileWhole writes devices and pipes
 * straight through. Other paths get a temporary file beside the target that is then renamed over
 * it, and the temporary is removed on failure.
 */
#include "scene/source/scene_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "scene/source/scene_compiler.h"

// A leading UTF-8 byte-order mark is skipped. Empty content, or content with any zero byte, is not
// source. Otherwise only the first byte decides: an ASCII letter, space, tab, line break, '#' or
// '/' means source. So EF BB BF followed by 's' is source, and a first byte of 0x7F is not.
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
    // errno is saved before fclose, which may overwrite it.
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = path + ": cannot read: " + std::strerror(readErrno);
        return false;
    }
    if (isSceneSource(bytes)) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        SceneFile compiled;
        // Compiling into a local means `out` is left as it was if compilation fails.
        if (!compileSceneSource(text, path, compiled, error)) return false;
        out = std::move(compiled);
        return true;
    }
    out.bytes = std::move(bytes);
    out.timeline.reset();
    return true;
}

namespace {

bool writeDirectly(const std::string& path, const std::string& name, std::span<const uint8_t> data,
                   std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = name + ": cannot write: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // If fwrite failed, its saved errno is reported; if only fclose failed, fclose's errno is
        // used.
        error = name + ": cannot write: " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

}  // namespace

bool writeFileWhole(const std::string& path, std::span<const uint8_t> data, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A device or a pipe (/dev/stdout) is written as it is: a rename would
    // put a file in its place. A link is followed, so that the file it
    // names gets the bytes and the link stays.
    const fs::file_status status = fs::status(path, ec);
    // If status fails, for example because the path does not exist yet, ec is set and the
    // temporary-and-rename path is taken.
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        if (fs::is_directory(status)) {
            error = path + ": cannot write: it is a folder";
            return false;
        }
        return writeDirectly(path, path, data, error);
    }
    std::string target = path;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        // If resolving fails, target stays the link's own path.
        if (!ec) target = resolved.string();
    }
    const std::string temporary = target + ".vorn-partial";
    // The error names `path`, not the temporary, so the message shows the caller's file name.
    if (!writeDirectly(temporary, path, data, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = path + ": cannot write: " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
