#pragma once

#include <cstdint>
#include <iterator>

#include "math/vec3.h"
#include "base/byte_reader.h"

// One parameter of an operation, as its record stores it: parameter k of a
// class's table is present when bit k of the presence byte is set, and the
// present ones follow each other in table order. Each operation's
// `parse` reads its parameters through its own table (readParameter below),
// and the scene source (scene/source/) names and writes them from the same
// table, so the two cannot disagree on a name, an encoding or a default.
struct OperationParameter {
    // The ByteReader read that takes the parameter: its size and what it
    // prints to the start-up log.
    enum class Read : uint8_t {
        kByte,         // readByte: 1 byte
        kByteVerbose,  // readByteVerbose: 1 byte, "data[%d] == %d"
        kU32,          // readU32: 4 bytes, "getting uint, value:..."
        kU32Quiet,     // readU32Quiet: 4 bytes
        kFloat,        // readFloat: 4 bytes
        kVec3,         // readVec3: 12 bytes
    };
    // How a scene source writes the value.
    enum class Shown : uint8_t {
        kUnsigned,  // a whole number
        kSigned,    // the stored bits as a two's-complement number of the read's width
        kColour,    // a 32-bit pixel in hexadecimal, 0xAABBGGRR
        kFloat,     // one float, or three for a Vec3
    };

    const char* name;  // the field the parameter fills
    Read read;
    Shown shown;
    uint32_t integer = 0;  // the default of a byte or a 32-bit read
    Vec3 vector{};         // the default of a float (x) or a Vec3

    constexpr int32_t bytes() const {
        switch (read) {
            case Read::kByte:
            case Read::kByteVerbose:
                return 1;
            case Read::kU32:
            case Read::kU32Quiet:
            case Read::kFloat:
                return 4;
            case Read::kVec3:
                return 12;
        }
        return 0;
    }
};

// Table entries: the field's name, then its default.
constexpr OperationParameter byteParameter(const char* name, uint8_t fallback) {
    return {name, OperationParameter::Read::kByte, OperationParameter::Shown::kUnsigned, fallback, {}};
}
constexpr OperationParameter u32Parameter(const char* name, uint32_t fallback) {
    return {name, OperationParameter::Read::kU32, OperationParameter::Shown::kUnsigned, fallback, {}};
}
constexpr OperationParameter colourParameter(const char* name, uint32_t fallback) {
    return {name, OperationParameter::Read::kU32, OperationParameter::Shown::kColour, fallback, {}};
}
constexpr OperationParameter floatParameter(const char* name, float fallback) {
    return {name, OperationParameter::Read::kFloat, OperationParameter::Shown::kFloat, 0, {fallback, 0, 0}};
}
constexpr OperationParameter vec3Parameter(const char* name, Vec3 fallback) {
    return {name, OperationParameter::Read::kVec3, OperationParameter::Shown::kFloat, 0, fallback};
}

// A Vec3 default as a constant of its own, one per value (Convolve's three
// rows share one): binding the table entry itself would put the table,
// names and all, into the program.
template <uint32_t X, uint32_t Y, uint32_t Z>
inline constexpr Vec3 kVectorConstant{__builtin_bit_cast(float, X), __builtin_bit_cast(float, Y),
                                      __builtin_bit_cast(float, Z)};

// Reads parameter K of an operation's table: with presence bit K, the
// table's read and the table's default, exactly as the hand-written
// ByteReader call would. A free function, so that the presence byte stays
// out of the reader, whose address the reads take.
template <const auto& Table, int K>
auto readParameter(ByteReader& reader, uint8_t presence) {
    static_assert(K >= 0 && K < int(std::size(Table)) && K < 8, "a presence byte has eight bits");
    constexpr OperationParameter parameter = Table[K];
    const bool present = presence & (1u << K);
    using Read = OperationParameter::Read;
    if constexpr (parameter.read == Read::kByte) {
        return reader.readByte(present, uint8_t(parameter.integer));
    } else if constexpr (parameter.read == Read::kByteVerbose) {
        return reader.readByteVerbose(present, uint8_t(parameter.integer));
    } else if constexpr (parameter.read == Read::kU32) {
        return reader.readU32(present, parameter.integer);
    } else if constexpr (parameter.read == Read::kU32Quiet) {
        return reader.readU32Quiet(present, parameter.integer);
    } else if constexpr (parameter.read == Read::kFloat) {
        return reader.readFloat(present, parameter.vector.x);
    } else {
        constexpr Vec3 v = parameter.vector;
        return reader.readVec3(present,
                               kVectorConstant<__builtin_bit_cast(uint32_t, v.x), __builtin_bit_cast(uint32_t, v.y),
                                               __builtin_bit_cast(uint32_t, v.z)>);
    }
}
