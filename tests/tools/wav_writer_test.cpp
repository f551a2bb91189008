// The streamed WAV writer: a file written block by block carries the sizes of
// all of it; a writer that fails or is given up leaves no file behind, and
// never removes what it did not create.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/media/wav_writer.h"
#include "tests/support/unavailable.h"

namespace {

namespace fs = std::filesystem;

// Makes the test's folder and returns a path inside it; the file itself is not created.
fs::path scratch(const char* name) {
    // One folder per test: CTest may run the tests side by side.
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-wav-test-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    return dir / name;
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(WavWriter, BlocksMakeOneFileWithTheSizesOfAll) {
    const fs::path path = scratch("blocks.wav");
    // Four samples are two frames of two channels; the write calls count frames, so 2 + 1 = 3
    // frames of 4 bytes, 12 data bytes.
    const std::vector<int16_t> first = {1, -1, 32767, -32768};
    const std::vector<int16_t> second = {0x1234, -0x1234};
    std::string error;
    WavWriter wav;
    ASSERT_TRUE(wav.open(path.string().c_str(), 22050, error)) << error;
    ASSERT_TRUE(wav.write(first.data(), 2, error)) << error;
    ASSERT_TRUE(wav.write(second.data(), 1, error)) << error;
    ASSERT_TRUE(wav.finish(error)) << error;
    EXPECT_EQ(wav.framesWritten(), 3);

    const std::vector<uint8_t> bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size is the file size less its 8-byte tag and size: 56 − 8 = 48.
    EXPECT_EQ(le32(bytes, 4), 36u + 12u);
    EXPECT_EQ(le32(bytes, 24), 22050u);
    // Byte rate: 22050 frames × 2 channels × 2 bytes.
    EXPECT_EQ(le32(bytes, 28), 22050u * 4);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(le32(bytes, 40), 12u);
    const std::vector<uint8_t> samples(bytes.begin() + 44, bytes.end());
    // Little-endian 16-bit: −1 is FF FF, −32768 is 00 80, and −0x1234 is 0xEDCC, written CC ED.
    EXPECT_EQ(samples, (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xCC, 0xED}));
    fs::remove_all(path.parent_path());
}

TEST(WavWriter, AnUnfinishedFileIsRemoved) {
    const fs::path path = scratch("unfinished.wav");
    const std::vector<int16_t> pcm(200, 7);
    {
        std::string error;
        WavWriter wav;
        ASSERT_TRUE(wav.open(path.string().c_str(), 44100, error)) << error;
        ASSERT_TRUE(wav.write(pcm.data(), 100, error)) << error;
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
    fs::remove_all(path.parent_path());
}

TEST(WavWriter, FailuresNameThePathAndSpareDevices) {
    const fs::path missing = scratch("no-such-folder") / "x.wav";
    std::string error;
    WavWriter wav;
    EXPECT_FALSE(wav.open(missing.string().c_str(), 44100, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    // Removes the test's folder, two levels above the file.
    fs::remove_all(missing.parent_path().parent_path());

#ifdef __linux__
    // A full device fails the write, and is not the writer's to remove.
    if (!fs::exists("/dev/full")) VORN_SKIP_UNAVAILABLE("no /dev/full");
    const std::vector<int16_t> pcm(2 * 8192, 7);
    error.clear();
    bool ok = wav.open("/dev/full", 44100, error);
    for (int i = 0; i < 16 && ok; ++i) ok = wav.write(pcm.data(), 8192, error);
    if (ok) ok = wav.finish(error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    // The device the writer failed on must still be there afterwards.
    EXPECT_TRUE(fs::exists("/dev/full"));
#endif
}

}  // namespace
