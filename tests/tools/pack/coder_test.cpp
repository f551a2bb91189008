// The packer's coder: whatever goes in comes out, byte for byte, for the
// inputs it is made for (our executables, in every build folder present) and
// for the ones at its edges.
#include "tools/pack/coder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using vorn::pack::compress;
using vorn::pack::decompress;
using vorn::pack::kDefaultMasks;

void expectRoundTrip(const std::vector<uint8_t> &data, const std::string &what) {
    auto packed = compress(data, kDefaultMasks);
    auto unpacked = decompress(packed);
    ASSERT_TRUE(unpacked.has_value()) << what;
    EXPECT_TRUE(*unpacked == data) << what << ": " << data.size() << " bytes in, " << unpacked->size() << " out";
}

std::vector<uint8_t> randomBytes(size_t size) {
    std::mt19937 random(1234);
    std::vector<uint8_t> data(size);
    for (auto &byte : data) byte = static_cast<uint8_t>(random());
    return data;
}

TEST(PackCoder, EdgeCasesComeBackUnchanged) {
    std::vector<uint8_t> text;
    for (int i = 0; i < 2000; i++) text.push_back(static_cast<uint8_t>("the intro, the intro, "[i % 22]));
    struct Case {
        const char *what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"one zero byte", {0}},
        // A call opcode with its field cut by the end, and one whose field
        // ends exactly there: the branch transform must leave the first.
        {"call opcode, field cut", {0x90, 0xE8, 1, 2, 3}},
        {"call at the very end", {0x90, 0xE8, 1, 2, 3, 4}},
        {"only call and jump opcodes", std::vector<uint8_t>(999, 0xE8)},
        {"jumps with every field", {0xE9, 0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0, 0, 0, 0x80, 0xE8, 0xFB, 0xFF, 0xFF, 0xFF}},
        {"incompressible", randomBytes(64 * 1024)},
        {"long repeats", text},
        {"all zero", std::vector<uint8_t>(100000, 0)},
    };
    for (const auto &c : cases) expectRoundTrip(c.data, c.what);
}

TEST(PackCoder, IncompressibleInputGrowsLittle) {
    auto data = randomBytes(64 * 1024);
    EXPECT_LT(compress(data, kDefaultMasks).size(), data.size() + data.size() / 50);
}

TEST(PackCoder, StreamCutInItsHeaderIsRefused) {
    auto packed = compress({1, 2, 3}, kDefaultMasks);
    for (size_t size = 0; size < 5 + kDefaultMasks.size(); size++)
        EXPECT_FALSE(decompress(std::vector<uint8_t>(packed.begin(), packed.begin() + size)).has_value()) << size;
}

// The executables of every build folder of this tree that has them: the
// intro as each build makes it, stripped and not, and the packer's own.
TEST(PackCoder, OurExecutablesComeBackUnchanged) {
    namespace fs = std::filesystem;
    const char *names[] = {"packed/vorn-intro-stripped", "packed/vorn-intro-stripped.exe", "app/vorn-intro",
                           "app/vorn-intro.exe",         "tools/pack/vorn-pack",           "tools/pack/stub-linux.bin",
                           "tools/pack/stub-windows.exe"};
    // Debug information makes some of them megabytes; their first part is
    // the same kind of input and keeps the test short.
    constexpr size_t kMaxBytes = 256 << 10;
    int found = 0;
    for (const auto &entry : fs::directory_iterator(VORN_SOURCE_DIR)) {
        if (!entry.is_directory() || entry.path().filename().string().rfind("build", 0) != 0) continue;
        for (const char *name : names) {
            fs::path path = entry.path() / name;
            if (!fs::is_regular_file(path)) continue;
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
            if (data.size() > kMaxBytes) data.resize(kMaxBytes);
            expectRoundTrip(data, path.string());
            found++;
        }
    }
    // This build's own packer at least.
    EXPECT_GT(found, 0);
}

}  // namespace
