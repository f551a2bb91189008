#pragma once

#include <cstdint>
#include <memory>

// Pixels are 32-bit: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31,
// so the bytes in memory are R, G, B, A, the order the renderer uploads.
using Pixel = uint32_t;

// A width x height pixel array, row-major, row 0 first. A new canvas is not
// cleared.
class Canvas {
public:
    Canvas(int32_t w, int32_t h);

    std::unique_ptr<Canvas> copy() const;
    Pixel& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    Pixel at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int32_t pixelCount() const { return width * height; }

    int32_t width;
    int32_t height;
    std::unique_ptr<Pixel[]> pixels;
};
