// A file the loader takes only after changing or leaving out a part of it
// says so: each such change is one sentence in lastLoadRepairs(), which
// `vorn song check` shows the musician. A clean file has none.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "music/output.h"
#include "music/song_file.h"
#include "player_fixture.h"
#include "xm_builder.h"

namespace {

namespace fs = std::filesystem;

// Indents each repair for the failure message and prints "(none)" for an empty list, so an
// unexpected empty result is still visible.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text.empty() ? "  (none)\n" : text;
}

// The name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct RepairCase {
    const char* name;
    xmtest::XmModule module;
    std::vector<std::string> repairs;  // exactly these, in order
};

// A one-note module from the player fixture: row 0, channel 0, note 49, instrument 1.
xmtest::XmModule tone() { return playertest::toneModule({{0, 0, {49, 1, 0, 0, 0}}}); }

xmtest::XmModule withRestartPastTheEnd() {
    xmtest::XmModule m = tone();
    m.restartPosition = 3;
    return m;
}

// Pattern 2 is named twice in the orders, yet the expected repair lists it once. Missing patterns
// are therefore reported without repeats.
xmtest::XmModule withMissingPattern() {
    xmtest::XmModule m = tone();
    m.orders = {0, 2, 0, 2};
    return m;
}

xmtest::XmModule withLoopPastTheEnd() {
    xmtest::XmModule m = tone();
    // Loop 400 + 100 = 500 runs past the 408 frames, so the loader cuts it at the end of the
    // sample.
    m.instruments[0].samples[0].type = 1;  // forward loop
    m.instruments[0].samples[0].loopStart = 400;
    m.instruments[0].samples[0].loopLength = 100;  // the sample has 408 frames
    return m;
}

xmtest::XmModule withShortPatternData() {
    xmtest::XmModule m = tone();
    // Cell 0 plain (5 bytes), then two empty cells: the data ends in row 1 of 64.
    m.patterns[0].packed = std::vector<uint8_t>{49, 1, 0, 0, 0, 0x80, 0x80};
    return m;
}

xmtest::XmModule withSampleDataCut() {
    xmtest::XmModule m = tone();
    // The repair gives both counts: 408 present of 1000 stated.
    m.instruments[0].samples[0].length = 1000;  // 408 bytes follow
    return m;
}

xmtest::XmModule endingInsideTheSecondInstrument() {
    xmtest::XmModule m = tone();
    xmtest::XmInstrument second = playertest::toneInstrument();
    // The load still succeeds. The repair sentence says instrument 2 and all later ones lose their
    // samples.
    second.headerSize = 1u << 20;  // the sample headers would lie past the end
    m.instruments.push_back(second);
    return m;
}

class LoaderRepairs : public ::testing::TestWithParam<RepairCase> {};

TEST_P(LoaderRepairs, EachChangeToTheFileIsSaid) {
    const RepairCase& c = GetParam();
    std::unique_ptr<Song> song = xmtest::loadModule(c.module);
    ASSERT_NE(song, nullptr) << lastLoadError();
    // The lists are compared exactly and in order, so a missing, extra or reworded repair fails
    // the test.
    EXPECT_EQ(lastLoadRepairs(), c.repairs) << joined(lastLoadRepairs());
    freeSong(std::move(song));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderRepairs,
    ::testing::Values(
        RepairCase{"Clean", tone(), {}},
        RepairCase{"RestartPastTheEnd",
                   withRestartPastTheEnd(),
                   {"restart position 3 is not below the song length 1: the song restarts at order 0"}},
        RepairCase{"MissingPattern",
                   withMissingPattern(),
                   {"the orders name patterns the file does not hold (2): each plays as 64 empty rows"}},
        RepairCase{"LoopPastTheEnd",
                   withLoopPastTheEnd(),
                   {"instrument 1, sample 1: its loop runs past the end of the sample: it ends there"}},
        RepairCase{"ShortPatternData",
                   withShortPatternData(),
                   {"pattern 0: its data ends in row 1 of 64: the rest of the pattern is empty"}},
        RepairCase{"SampleDataCut",
                   withSampleDataCut(),
                   {"instrument 1, sample 1: the file ends inside its data: 408 of its 1000 frames are there"}},
        RepairCase{"EndsInsideAnInstrument",
                   endingInsideTheSecondInstrument(),
                   {"the file ends inside instrument 2 of 2: it and the ones after it have no samples"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoaderRepairs, AFailedLoadLeavesNoneOfAnEarlierFile) {
    // This load leaves a repair behind. The refused load that follows (bpm 0) must clear it rather
    // than keep the earlier file's list.
    std::unique_ptr<Song> song = xmtest::loadModule(withMissingPattern());
    ASSERT_NE(song, nullptr);
    freeSong(std::move(song));
    xmtest::XmModule refused = tone();
    refused.bpm = 0;
    EXPECT_EQ(xmtest::loadModule(refused), nullptr);
    EXPECT_TRUE(lastLoadRepairs().empty()) << joined(lastLoadRepairs());
}

// A real song whose file ends inside its instruments (31 declared).
TEST(LoaderRepairs, TruncatedCorpusSongSaysWhereItEnds) {
    const fs::path file = fs::path(VORN_SHARED_DIR) / "xm-corpus/malformed/JUHO-Ihana_paiva_truncated.xm";
    // The corpus is optional. Without it the test is skipped rather than failed.
    if (!fs::exists(file)) GTEST_SKIP() << "no XM corpus at " << file;
    std::string error;
    std::unique_ptr<Song> song = loadSongFile(file.string().c_str(), error);
    ASSERT_NE(song, nullptr) << error;
    const std::vector<std::string>& repairs = lastLoadRepairs();
    ASSERT_FALSE(repairs.empty());
    // Only the last repair is checked, because the file may cause other repairs first. "of 31"
    // matches the declared instrument count.
    EXPECT_NE(repairs.back().find("of 31: it and the ones after it have no samples"), std::string::npos)
        << joined(repairs);
    freeSong(std::move(song));
}

}  // namespace
