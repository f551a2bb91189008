/*
 * Shared test helpers: filledCanvas makes a uniform canvas, applyTo sets an operation's canvas and
 * then calls apply, pixelsOf copies the pixels out for vector comparison, and the four byte
 * readers split a pixel.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene_model/operation.h"
#include "texgen/canvas.h"

// A canvas with every pixel set to `p`.
inline std::unique_ptr<Canvas> filledCanvas(int32_t width, int32_t height, Pixel p) {
    auto canvas = std::make_unique<Canvas>(width, height);
    for (int32_t i = 0; i < canvas->pixelCount(); ++i) canvas->pixels[size_t(i)] = p;
    return canvas;
}

// Runs `operation` on `canvas` as the layer render does.
inline void applyTo(Operation& operation, Canvas& canvas) {
    operation.canvas = &canvas;
    operation.apply();
}

inline std::vector<Pixel> pixelsOf(const Canvas& canvas) {
    return std::vector<Pixel>(canvas.pixels.get(), canvas.pixels.get() + canvas.pixelCount());
}

// Red is the lowest byte and alpha the highest, so 0x80102030 reads as red 0x30 and alpha 0x80.
inline uint32_t red(Pixel p) { return p & 0xFF; }
inline uint32_t green(Pixel p) { return (p >> 8) & 0xFF; }
inline uint32_t blue(Pixel p) { return (p >> 16) & 0xFF; }
inline uint32_t alpha(Pixel p) { return p >> 24; }
