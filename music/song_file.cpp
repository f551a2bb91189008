/*
 * Loads a module either from bytes in memory or from a path. The memory route points the
 * memory-file hooks at the bytes and runs the loader through them. The path route reads the whole
 * file into a buffer and passes it to the memory route, so both share the loader's errors.
 */
#include "music/song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "music/file_hooks.h"
#include "music/memory_file.h"

std::unique_ptr<Song> loadSongBytes(std::span<const uint8_t> bytes, const char* name, std::string& error) {
    setMemoryFileBytes(bytes);
    setFileHooks(memOpen, memClose, memRead, memSeek, memTell);
    std::unique_ptr<Song> song = loadSong(name, nullptr);
    // The bytes are detached once loading ends, so the hooks no longer refer to the caller's span.
    setMemoryFileBytes({});
    if (!song) error = lastLoadError();
    return song;
}

std::unique_ptr<Song> loadSongFile(const char* path, std::string& error) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string(path) + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // The file is read in blocks of 65536 bytes held on the stack, and each block is added to the
    // buffer.
    uint8_t block[1 << 16];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it.
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        error = std::string(path) + ": cannot read: " + std::strerror(readError);
        return nullptr;
    }
    return loadSongBytes(bytes, path, error);
}
