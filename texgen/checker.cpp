/*
 * Reads a shift and two colours, then fills the canvas: bit `shift` of x XOR y picks colourA when
 * set, colourB when clear.
 */
#include "scene_model/operation_parameters.h"
#include "texgen/texture_operations.h"

void Checker::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    shift = readParameter<kParameters, 0>(reader, presence);
    colourA = readParameter<kParameters, 1>(reader, presence);
    colourB = readParameter<kParameters, 2>(reader, presence);
}

void Checker::apply() {
    // The shift count is taken modulo 32, as the x86 shift does.
    const uint32_t bit = shift & 31u;
    for (int32_t y = 0; y < canvas->height; ++y) {
        for (int32_t x = 0; x < canvas->width; ++x) {
            // With shift 3, x = 8, y = 0 gives 8 >> 3 & 1 = 1, colourA: squares of 8 pixels.
            canvas->at(x, y) = ((uint32_t(x ^ y) >> bit) & 1u) ? colourA : colourB;
        }
    }
}
