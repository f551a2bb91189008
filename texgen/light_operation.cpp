/*
 * Parses the falloff, exponent and colour that BumpLight and LightSpot share; absent parameters
 * take the kParameters defaults.
 */
#include "scene_model/operation_parameters.h"
#include "texgen/texture_operations.h"

void LightOperation::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    falloff = readParameter<kParameters, 0>(reader, presence);
    exponent = readParameter<kParameters, 1>(reader, presence);
    colour = readParameter<kParameters, 2>(reader, presence);
}
