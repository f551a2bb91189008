#include "scene_base/byte_reader.h"
#include "texgen/texture_operations.h"

void LightOperation::parse(uint8_t presence, const uint8_t* bytes, int32_t size) {
    ByteReader reader(bytes, size);
    falloff = reader.readByte(presence & 0x01, 127);
    exponent = reader.readByte(presence & 0x02, 2);
    colour = reader.readU32(presence & 0x04, 0xffffff);
}
