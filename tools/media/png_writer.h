#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA PNG files, the same bytes on every system (stb's encoder).

// Writes `width` x `height` pixels of 4 bytes each (R, G, B, A), rows stored
// top row first, as an 8-bit RGBA PNG at `path`. With `flipRows` the last
// stored row becomes the top of the image, for pixels read back from OpenGL,
// which stores the bottom row first. On failure returns false and sets
// `error` to a message naming the file.
bool writePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, bool flipRows,
              std::string& error);

// Reads any PNG as 8-bit RGBA, rows top first. On failure returns false and
// sets `error` to a message naming the file.
bool readPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba,
             std::string& error);
