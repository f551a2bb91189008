#include <gtest/gtest.h>

#include "tools/preview/preview_run.h"

namespace {

// The title carries the moment to a tenth, the state, and an error's first
// line: a source error's file:line:column, not its caret lines.
TEST(PreviewTitle, MomentStateAndTheFirstLineOfAnError) {
    EXPECT_EQ(previewTitle("scene.vorn", 12.34, true, ""), "vorn preview — scene.vorn — 12.3 s — playing");
    EXPECT_EQ(previewTitle("embedded scene", 0, false, ""), "vorn preview — embedded scene — 0.0 s — paused");
    EXPECT_EQ(previewTitle("scene.vorn", 5, false, "scene.vorn:3:7: expected a number\n  size 2x\n        ^"),
              "vorn preview — scene.vorn — 5.0 s — paused — scene.vorn:3:7: expected a number");
}

}  // namespace
