#include "scene_base/operation_parameters.h"
#include "texgen/texture_operations.h"

void LightOperation::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ParameterReader<kParameters> reader(presence, bytes, size);
    falloff = reader.read<0>();
    exponent = reader.read<1>();
    colour = reader.read<2>();
}
