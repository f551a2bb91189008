/*
 * Hands out the scene and song data, linked into the program as byte arrays with separate size
 * symbols, as read-only spans.
 */
#include "data/data.h"

extern const unsigned char sceneData[];
extern const unsigned sceneData_size;

std::span<const uint8_t> sceneBytes() { return {sceneData, sceneData_size}; }

extern const unsigned char songData[];
extern const unsigned songData_size;

std::span<const uint8_t> songBytes() { return {songData, songData_size}; }
