// Placeholder bodies until the generators are written.
#include "texgen/texture_operations.h"

// This apply leaves the canvas unchanged, as do the other apply bodies below.
void BumpLight::apply() {}
// This parse reads no bytes and ignores presence, so every field keeps its in-class default.
void BumpLight::parse(uint8_t, const uint8_t*, int32_t) {}
void Checker::apply() {}
void Checker::parse(uint8_t, const uint8_t*, int32_t) {}
void Clouds::apply() {}
void Clouds::parse(uint8_t, const uint8_t*, int32_t) {}
void LightSpot::apply() {}
void LightSpot::parse(uint8_t, const uint8_t*, int32_t) {}
void Twirl::apply() {}
void Twirl::parse(uint8_t, const uint8_t*, int32_t) {}
void Invert::apply() {}
void Invert::parse(uint8_t, const uint8_t*, int32_t) {}
void Convolve::apply() {}
void Convolve::parse(uint8_t, const uint8_t*, int32_t) {}
