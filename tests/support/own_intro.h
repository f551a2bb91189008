#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data.h"

// For a test that checks the intro's own scene or song (its bytes, what is
// built from them, its frames or its sound): a build that embeds another
// (VORN_SCENE, VORN_SONG) skips it with the reason. The engine's own tests
// run with whatever the build embeds.

// True when the build embeds the bytes of FILE (from the top folder), or
// when FILE cannot be read here and the test had better check.
inline bool embedsOwnFile(std::span<const uint8_t> embedded, const char* file) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + file, std::ios::binary);
    if (!in) return true;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return std::equal(bytes.begin(), bytes.end(), embedded.begin(), embedded.end());
}

#define VORN_ONLY_WITH_OWN_SCENE()                                                              \
    do {                                                                                        \
        if (!embedsOwnFile(sceneBytes(), "data/scene.bin"))                                     \
            GTEST_SKIP() << "this build embeds another scene than data/scene.bin (VORN_SCENE)"; \
    } while (0)

#define VORN_ONLY_WITH_OWN_SONG()                                                           \
    do {                                                                                    \
        if (!embedsOwnFile(songBytes(), "data/song.xm"))                                    \
            GTEST_SKIP() << "this build embeds another song than data/song.xm (VORN_SONG)"; \
    } while (0)
