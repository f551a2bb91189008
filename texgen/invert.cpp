/*
 * Flips every bit of each pixel in place, then masks off the alpha byte so it ends as 0.
 */
#include "texgen/texture_operations.h"

void Invert::parse(uint8_t, const uint8_t*, int32_t) {}

void Invert::apply() {
    const int32_t count = canvas->pixelCount();
    for (int32_t i = 0; i < count; ++i) canvas->pixels[size_t(i)] = ~canvas->pixels[size_t(i)] & 0x00FFFFFFu;
}
