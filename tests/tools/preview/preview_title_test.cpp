#include <gtest/gtest.h>

#include "tools/preview/preview_run.h"

namespace {

// The title carries the moment to a tenth, the state, and, first, an error's
// first line: a source error's file:line:column, not its caret lines.
TEST(PreviewTitle, MomentStateAndTheFirstLineOfAnError) {
    EXPECT_EQ(previewTitle("scene.vorn", 12.34, true, ""), "vorn preview — scene.vorn — 12.3 s — playing");
    EXPECT_EQ(previewTitle("embedded scene", 0, false, ""), "vorn preview — embedded scene — 0.0 s — paused");
    EXPECT_EQ(previewTitle("scene.vorn", 5, false, "scene.vorn:3:7: expected a number\n  size 2x\n        ^"),
              "scene.vorn:3:7: expected a number — vorn preview — scene.vorn — 5.0 s — paused");
}

// The folder of the file would push the place out of a title bar's room.
TEST(PreviewTitle, AnErrorNamesTheFileWithoutItsFolder) {
    EXPECT_EQ(previewTitle("scene.vorn", 5, false, "/home/me/intro/scene.vorn:3:7: error: expected a number"),
              "scene.vorn:3:7: error: expected a number — vorn preview — scene.vorn — 5.0 s — paused");
    EXPECT_EQ(previewTitle("scene.bin", 1, true, "C:\\intro\\scene.bin: the scene data is malformed"),
              "scene.bin: the scene data is malformed — vorn preview — scene.bin — 1.0 s — playing");
    // Another file's message, or the name inside the text, stays whole.
    EXPECT_EQ(previewTitle("scene.vorn", 1, true, "/tmp/song.xm: not an XM module"),
              "/tmp/song.xm: not an XM module — vorn preview — scene.vorn — 1.0 s — playing");
}

}  // namespace
