// Placeholder bodies until the generators are written.
#include "meshgen/mesh_operations.h"

void Sphere::apply() {}
void Sphere::parse(uint8_t, const uint8_t*, int32_t) {}
void SweptTube::apply() {}
void SweptTube::parse(uint8_t, const uint8_t*, int32_t) {}
void RadialCopy::apply() {}
void RadialCopy::parse(uint8_t, const uint8_t*, int32_t) {}
void Box::apply() {}
void Box::parse(uint8_t, const uint8_t*, int32_t) {}
