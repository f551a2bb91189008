// The watcher sees every save once, including the ones a coarse file clock
// hides: same size, same time stamp, other bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/preview/file_watch.h"

namespace {

namespace fs = std::filesystem;

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vorn-watch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "scene.bin").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    fs::path folder;
    std::string path;
};

TEST_F(FileWatchTest, EachSaveIsSeenOnce) {
    write("first");
    FileWatch watch(path);
    EXPECT_FALSE(watch.changed()) << "the file as it was at the start counts as seen";
    write("second, longer");
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed()) << "one save, one change";
    EXPECT_FALSE(watch.changed());
}

// A clock that keeps whole seconds gives two saves within one second the
// same stamp; the same size then hides the second one but for its bytes.
TEST_F(FileWatchTest, ASaveOfTheSameSizeAtTheSameTimeStampIsSeen) {
    write("colour 3f4f6f");
    const fs::file_time_type stamp = fs::last_write_time(path);
    FileWatch watch(path);
    write("colour 3fcf6f");
    fs::last_write_time(path, stamp);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
}

// Long after a save no content is read: a stamp and size alike are the same
// file (as they are for the editor that rewrote it byte for byte).
TEST_F(FileWatchTest, AnOldFileIsJudgedByItsStampAlone) {
    write("old bytes");
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, old);
    FileWatch watch(path);
    EXPECT_FALSE(watch.changed());
    fs::last_write_time(path, old + std::chrono::seconds(1));
    EXPECT_TRUE(watch.changed()) << "a newer stamp is a save";
}

TEST_F(FileWatchTest, RemovedAndMadeAgainAreChanges) {
    write("here");
    FileWatch watch(path);
    fs::remove(path);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed()) << "still missing";
    write("back");
    EXPECT_TRUE(watch.changed());

    FileWatch notYet((folder / "later.bin").string());
    EXPECT_FALSE(notYet.changed());
    std::ofstream((folder / "later.bin").string()) << "made";
    EXPECT_TRUE(notYet.changed());
}

}  // namespace
