/*
 * Checks that VideoWriter, once something has gone wrong or the file is done, refuses every later
 * write and finish with one stored message. Each test gets a folder named by the process id that
 * the fixture removes. expectEveryCallFails sends a picture, a sound block and two finishes and
 * wants each to fail with the same text. The cases are a failed open, no open at all, a disk that
 * fills up, and a file already finished.
 */
#include "tools/media/video_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A small, quick video.
VideoSettings smallVideo() {
    VideoSettings settings;
    // 64 × 48 matches the 64 * 48 * 4 = 12288-byte RGBA buffers the tests pass.
    settings.width = 64;
    settings.height = 48;
    settings.fps = 10;
    return settings;
}

struct VideoWriterTest : ::testing::Test {
    VideoWriterTest() {
        // Named by pid so separate test processes do not share a folder; the tests of one process
        // run in turn, and each removes it in the destructor.
        folder = fs::temp_directory_path() / ("vorn-video-writer-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    ~VideoWriterTest() override { fs::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }

    // Every call that writes returns false with `expected`: none touches a
    // file that is not there.
    void expectEveryCallFails(VideoWriter& writer, const std::string& expected, const std::string& when) {
        std::vector<uint8_t> rgba(64 * 48 * 4, 0x80);
        // 4410 frames of two samples each, 8820 zeros.
        const std::vector<int16_t> pcm(2 * 4410, 0);
        std::string error;
        EXPECT_FALSE(writer.writePicture(rgba, 64, 48, error)) << when;
        EXPECT_EQ(error, expected) << when;
        error.clear();
        EXPECT_FALSE(writer.writeSound(pcm.data(), 4410, error)) << when;
        EXPECT_EQ(error, expected) << when;
        // A second finish must repeat the error, not succeed as a no-op.
        for (int i = 0; i < 2; ++i) {
            error.clear();
            EXPECT_FALSE(writer.finish(error)) << when << ", finish " << i + 1;
            EXPECT_EQ(error, expected) << when << ", finish " << i + 1;
        }
    }

    fs::path folder;
};

TEST_F(VideoWriterTest, AfterAFailedOpenEveryCallReturnsItsError) {
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {path("no-such-folder/capture.mp4"), "cannot create"},
        {path("capture.unknown-container"), "cannot tell a video container"},
        {path("capture.wav"), "cannot hold H.264"},
    };
    for (const auto& c : cases) {
        VideoWriter writer;
        std::string openError;
        ASSERT_FALSE(writer.open(c.path.c_str(), smallVideo(), openError)) << c.path;
        EXPECT_NE(openError.find(c.says), std::string::npos) << openError;
        expectEveryCallFails(writer, openError, c.path);
    }
}

TEST_F(VideoWriterTest, CallsBeforeAnyOpenFailCleanly) {
    VideoWriter writer;
    expectEveryCallFails(writer, "no video file is open", "never opened");
}

// The file's disk fills up: whichever call meets it first (the encoder
// thread, or finish), its error is the one every later call returns.
TEST_F(VideoWriterTest, AfterAFailedWriteEveryCallReturnsTheFirstError) {
    const std::string full = path("full.mkv");
    // Every write to /dev/full fails for lack of room, while the .mkv name still lets open pick a
    // container.
    fs::create_symlink("/dev/full", full);
    VideoWriter writer;
    std::string error;
    bool ok = writer.open(full.c_str(), smallVideo(), error);
    std::vector<uint8_t> rgba(64 * 48 * 4, 0x80);
    const std::vector<int16_t> pcm(2 * 4410, 0);
    for (int i = 0; ok && i < 20; ++i) {
        ok = writer.writeSound(pcm.data(), 4410, error) && writer.writePicture(rgba, 64, 48, error);
    }
    if (ok) ok = writer.finish(error);
    ASSERT_FALSE(ok) << "a full disk went unnoticed";
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    expectEveryCallFails(writer, error, "after a full disk");
}

TEST_F(VideoWriterTest, AFinishedFileTakesNoMoreAndKeepsItsTimings) {
    const std::string file = path("done.mp4");
    VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file.c_str(), smallVideo(), error)) << error;
    std::vector<uint8_t> rgba(64 * 48 * 4, 0x80);
    const std::vector<int16_t> pcm(2 * 4410, 0);
    ASSERT_TRUE(writer.writeSound(pcm.data(), 4410, error)) << error;
    ASSERT_TRUE(writer.writePicture(rgba, 64, 48, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_GT(writer.encodeSeconds(), 0.0);
    // Taken before the refused calls, so the comparison after them shows that nothing more reached
    // the file.
    const auto size = fs::file_size(file);
    expectEveryCallFails(writer, "'" + file + "' is finished already", "finished");
    EXPECT_EQ(fs::file_size(file), size);
}

}  // namespace
