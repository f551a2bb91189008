#pragma once

#include <cstdint>
#include <span>

// The scene description and the song, held inside the program.
std::span<const uint8_t> sceneBytes();
std::span<const uint8_t> songBytes();  // empty until a song is composed
