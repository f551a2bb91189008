/*
 * Allocates a canvas's pixels without clearing them, and copies a canvas pixel for pixel into a
 * new one of the same size.
 */
#include "texgen/canvas.h"

#include <algorithm>

Canvas::Canvas(int32_t w, int32_t h)
    : width(w), height(h), pixels(std::make_unique_for_overwrite<Pixel[]>(size_t(w) * size_t(h))) {}

std::unique_ptr<Canvas> Canvas::copy() const {
    auto result = std::make_unique<Canvas>(width, height);
    std::copy_n(pixels.get(), size_t(pixelCount()), result->pixels.get());
    return result;
}
