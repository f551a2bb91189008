#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "music/song.h"

// Loads a module held in memory through the memory-file hooks, as the intro
// loads its embedded song. `name` is what an error names. Null on failure,
// with the loader's reason in `error`.
std::unique_ptr<Song> loadSongBytes(std::span<const uint8_t> bytes, const char* name, std::string& error);

// Reads the file whole and loads it; errors name the file.
std::unique_ptr<Song> loadSongFile(const char* path, std::string& error);
