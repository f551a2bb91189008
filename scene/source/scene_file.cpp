#include "scene/source/scene_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    std::fclose(f);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    out.bytes = std::move(bytes);
    out.timeline.reset();
    return true;
}
