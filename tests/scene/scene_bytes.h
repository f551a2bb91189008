#pragma once

// Little builders for scene data in tests: records with their heads, and
// the little-endian encodings of the format.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes u16le(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

inline Bytes u32le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

inline Bytes f32le(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return u32le(bits);
}

inline Bytes vec3le(float x, float y, float z) { return join({f32le(x), f32le(y), f32le(z)}); }

// A chunk or nested record: uint8 id, uint16 body length, body.
inline Bytes record(uint8_t id, const Bytes& body) { return join({{id}, u16le(uint16_t(body.size())), body}); }

// An object chunk body with no auxiliary block: the operation records, then
// material, a resting transform, and the animation status with its records.
inline Bytes objectBody(uint8_t id, std::initializer_list<Bytes> operations, uint8_t material,
                        uint8_t animationStatus = 0, std::initializer_list<Bytes> tracks = {}) {
    Bytes body = {id, 0x00, uint8_t(operations.size())};
    for (const Bytes& op : operations) body = join({body, op});
    body = join({body, {material}, vec3le(0, 0, 0), vec3le(0, 0, 0), vec3le(1, 1, 1), {animationStatus}});
    for (const Bytes& track : tracks) body = join({body, track});
    return body;
}
