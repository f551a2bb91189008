#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/media/png_writer.h"

// Reads and writes 8-bit RGBA PNGs for picture tests (rows top first).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

inline bool readRgbaPng(const std::string& path, RgbaImage& image) {
    std::string error;
    return readPng(path, image.width, image.height, image.pixels, error);
}

inline bool writeRgbaPng(const std::string& path, const RgbaImage& image) {
    std::string error;
    return writePng(path, image.width, image.height, image.pixels.data(), false, error);
}
