// The song check plays a module through the sequencer and names the places
// where the player parts from FastTracker 2, the commands it ignores and the
// length of one pass. Small modules show one difference each; corpus files
// whose findings were read off their pattern data by hand pin real songs.

#include "music/song_check.h"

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
using playertest::Cells;
using playertest::toneModule;
using xmtest::XmCell;

constexpr int32_t kRate = 44100;
constexpr double kMark = 30.0;

SongCheck check(const xmtest::XmModule& module) {
    std::unique_ptr<Song> song = xmtest::loadModule(module);
    EXPECT_NE(song, nullptr) << lastLoadError();
    if (!song) return {};
    SongCheck result = checkSong(*song, kRate, kMark);
    freeSong(std::move(song));
    return result;
}

const CheckFinding* findingStarting(const SongCheck& result, const std::string& start) {
    for (const CheckFinding& f : result.findings)
        if (f.what.rfind(start, 0) == 0) return &f;
    return nullptr;
}

std::string describe(const SongCheck& result) {
    std::string text;
    for (const CheckFinding& f : result.findings) text += "  " + f.what + "\n";
    return text.empty() ? "  (none)\n" : text;
}

struct OneDifference {
    const char* name;
    Cells cells;
    const char* finding;  // how the finding's text begins
    CheckKind kind;
    int row, channel;     // its one place
    const char* command;
};

// A note on row 0 of channel 0 gives every case a sound to act on.
const XmCell kNote{49, 1, 0, 0, 0};

class SongCheckDifference : public ::testing::TestWithParam<OneDifference> {};

TEST_P(SongCheckDifference, NamesTheOnePlaceWhereThePlayerParts) {
    const OneDifference& c = GetParam();
    Cells cells = c.cells;
    cells.push_back({0, 0, kNote});
    const SongCheck result = check(toneModule(cells));
    ASSERT_EQ(result.findings.size(), 1u) << describe(result);
    const CheckFinding& f = result.findings[0];
    EXPECT_EQ(f.what.rfind(c.finding, 0), 0u) << f.what;
    EXPECT_EQ(f.kind, c.kind);
    ASSERT_EQ(f.places.size(), 1u);
    EXPECT_EQ(f.places[0].pattern, 0);
    EXPECT_EQ(f.places[0].row, c.row);
    EXPECT_EQ(f.places[0].channel, c.channel);
    EXPECT_EQ(f.places[0].orders, std::vector<int32_t>{0});
    EXPECT_EQ(f.places[0].command, c.command);
}

const CheckKind kDifference = CheckKind::kDifference;
const CheckKind kIgnored = CheckKind::kIgnored;

INSTANTIATE_TEST_SUITE_P(
    EachRule, SongCheckDifference,
    ::testing::Values(
        OneDifference{"VolumeColumnSlide", {{3, 0, {0, 0, 0x62, 0, 0}}}, "volume-column volume slide", kDifference, 3,
                      0, "volume column 62"},
        OneDifference{"VolumeColumnPanSlide", {{3, 1, {0, 0, 0xE4, 0, 0}}}, "volume-column pan slide", kDifference, 3,
                      1, "volume column E4"},
        OneDifference{"OffsetWithoutNote", {{5, 0, {0, 0, 0, 0x9, 0x01}}}, "9xx without a note", kDifference, 5, 0,
                      "901"},
        // 0x10 × 256 = 4096 frames, past the 408 of the tone.
        OneDifference{"OffsetPastTheEnd", {{5, 1, {49, 1, 0, 0x9, 0x10}}}, "9xx at or past the end", kDifference, 5,
                      1, "910"},
        OneDifference{"KeyOffAtATick", {{2, 0, {0, 0, 0, 20, 0x03}}}, "Kxx with xx above 0", kDifference, 2, 0, "K03"},
        OneDifference{"RetriggerZeroWithoutNote", {{2, 0, {0, 0, 0, 0xE, 0x90}}}, "E90 without a note", kDifference, 2,
                      0, "E90"},
        OneDifference{"Finetune", {{1, 0, {49, 1, 0, 0xE, 0x5A}}}, "E5x set finetune", kDifference, 1, 0, "E5A"},
        OneDifference{"LoudSetVolume", {{1, 0, {0, 0, 0, 0xC, 0x50}}}, "Cxx above C40", kDifference, 1, 0, "C50"},
        OneDifference{"NoteCutZero", {{1, 0, {0, 0, 0, 0xE, 0xC0}}}, "EC0", kDifference, 1, 0, "EC0"},
        OneDifference{"GlobalVolume", {{7, 1, {0, 0, 0, 16, 0x20}}}, "Gxx/Hxx global volume", kDifference, 7, 1, "G20"},
        OneDifference{"GlobalVolumeSlide", {{7, 1, {0, 0, 0, 17, 0x01}}}, "Gxx/Hxx global volume", kDifference, 7, 1,
                      "H01"},
        // Cut and delay are timed by the row's ticks, which EEx lengthens.
        OneDifference{"NoteCutInADelayedRow", {{4, 0, {0, 0, 0, 0xE, 0xC3}}, {4, 1, {0, 0, 0, 0xE, 0xE2}}},
                      "ECx/EDx in a row that EEx repeats", kDifference, 4, 0, "EC3"},
        OneDifference{"Glissando", {{9, 1, {0, 0, 0, 0xE, 0x31}}}, "E3x glissando control", kIgnored, 9, 1, "E31"},
        OneDifference{"Panbrello", {{9, 0, {0, 0, 0, 34, 0x44}}}, "Yxx panbrello", kIgnored, 9, 0, "Y44"},
        OneDifference{"FinePatternDelay", {{9, 0, {0, 0, 0, 33, 0x61}}}, "X6x fine pattern delay", kIgnored, 9, 0,
                      "X61"},
        OneDifference{"VolumeColumnNothing", {{9, 0, {0, 0, 0x55, 0, 0}}}, "volume column 51-5F", kIgnored, 9, 0,
                      "volume column 55"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongCheck, CommandsPlayedAsTrackersPlayThemAreNotReported) {
    // Set volume, volume-column set and fine slides, slides, vibrato, K00,
    // 9xx with a note inside the sample, E6x whose loop starts at row 0.
    const Cells cells = {{0, 0, {49, 1, 0x30, 0xA, 0x0F}}, {1, 0, {0, 0, 0x82, 0x4, 0x44}},
                         {2, 1, {49, 1, 0, 0x9, 0x01}},    {3, 1, {0, 0, 0, 20, 0x00}},
                         {4, 0, {0, 0, 0, 0xE, 0x61}},     {5, 1, {0, 0, 0, 0xC, 0x40}}};
    const SongCheck result = check(toneModule(cells));
    EXPECT_TRUE(result.findings.empty()) << describe(result);
}

TEST(SongCheck, EndToStartCountsOnlyWithARestartPosition) {
    for (uint16_t restart : {0, 1}) {
        xmtest::XmModule m = toneModule({{10, 0, {0, 0, 0, 0xB, 0x07}}});
        m.orders = {0, 0};
        m.restartPosition = restart;
        const SongCheck result = check(m);
        const CheckFinding* f = findingStarting(result, "Bxx past the last order");
        if (restart == 0) {
            EXPECT_EQ(f, nullptr) << describe(result);
        } else {
            ASSERT_NE(f, nullptr) << describe(result);
            ASSERT_EQ(f->places.size(), 1u);
            // The jump goes to order 0, where the pass ends.
            EXPECT_EQ(f->places[0].orders, std::vector<int32_t>{0});
        }
    }
}

// FT2 starts the pattern after an ended loop at the loop's first row; a
// break that leaves the pattern first sets its own row.
TEST(SongCheck, PatternLoopIsReportedOnlyWhenItsPatternRunsToTheEnd) {
    const Cells loop = {{4, 2, {0, 0, 0, 0xE, 0x60}}, {8, 2, {0, 0, 0, 0xE, 0x62}}};
    xmtest::XmModule runsOut = toneModule(loop, 6, 3);
    const SongCheck ran = check(runsOut);
    const CheckFinding* f = findingStarting(ran, "E6x pattern loop");
    ASSERT_NE(f, nullptr) << describe(ran);
    ASSERT_EQ(f->places.size(), 1u);
    EXPECT_EQ(f->places[0].row, 8);
    EXPECT_EQ(f->places[0].channel, 2);

    Cells broken = loop;
    broken.push_back({20, 0, {0, 0, 0, 0xD, 0x00}});
    const SongCheck left = check(toneModule(broken, 6, 3));
    EXPECT_EQ(findingStarting(left, "E6x pattern loop"), nullptr) << describe(left);
}

TEST(SongCheck, EnvelopePositionDiffersOnlyWithAVolumeSustainAndAPanningEnvelope) {
    for (bool sustain : {false, true}) {
        xmtest::XmModule m = toneModule({{2, 0, {0, 0, 0, 21, 0x08}}});
        xmtest::XmInstrument& instrument = m.instruments[0];
        instrument.volumeEnvelope = {{{0, 64}, {10, 32}, {20, 0}}, {}, 1, 0, 0, uint8_t(sustain ? 3 : 1)};
        instrument.panningEnvelope = {{{0, 32}, {20, 64}}, {}, 0, 0, 0, 1};
        const SongCheck result = check(m);
        EXPECT_EQ(findingStarting(result, "Lxx envelope position") != nullptr, sustain) << describe(result);
    }
}

TEST(SongCheck, SpeedZeroIsReportedAndTheSongStillEnds) {
    const SongCheck result = check(toneModule({{16, 0, {0, 0, 0, 0xF, 0x00}}}));
    EXPECT_NE(findingStarting(result, "F00 speed 0"), nullptr) << describe(result);
    EXPECT_TRUE(result.length.repeats);
    // 16 rows of 6 ticks, then 48 rows of one tick each.
    EXPECT_EQ(result.length.frames, int64_t(16 * 6 + 48) * 882);
}

TEST(SongCheck, PlacesGatherTheOrderPositionsThatPlayThem) {
    xmtest::XmModule m = toneModule({{3, 0, {0, 0, 0x61, 0, 0}}});
    m.patterns.push_back({});
    m.orders = {0, 1, 0};
    const SongCheck result = check(m);
    ASSERT_EQ(result.findings.size(), 1u) << describe(result);
    ASSERT_EQ(result.findings[0].places.size(), 1u);
    EXPECT_EQ(result.findings[0].places[0].orders, (std::vector<int32_t>{0, 2}));
}

// One pass as the sequencer plays it: speed 6 at BPM 125 is 882 frames a tick.
struct PassCase {
    const char* name;
    Cells cells;
    int64_t rows;
    RowStart back;
    CheckLength::Back why;
};

class SongCheckLength : public ::testing::TestWithParam<PassCase> {};

TEST_P(SongCheckLength, FollowsTheSequencerToItsFirstRepeat) {
    const PassCase& c = GetParam();
    const SongCheck result = check(toneModule(c.cells));
    const CheckLength& length = result.length;
    ASSERT_TRUE(length.repeats);
    EXPECT_EQ(length.rows, c.rows);
    EXPECT_EQ(length.frames, c.rows * 6 * 882);
    EXPECT_EQ(length.repeatsAt.order, c.back.order);
    EXPECT_EQ(length.repeatsAt.row, c.back.row);
    EXPECT_EQ(length.back, c.why);
    EXPECT_EQ(length.markReached, length.frames > int64_t(kMark * kRate));
}

INSTANTIATE_TEST_SUITE_P(
    Passes, SongCheckLength,
    ::testing::Values(PassCase{"RunsToTheRestart", {}, 64, {0, 0}, CheckLength::Back::kRestart},
                      PassCase{"BreakBack", {{15, 1, {0, 0, 0, 0xB, 0x00}}}, 16, {0, 0}, CheckLength::Back::kJump},
                      PassCase{"BreakToARow", {{15, 1, {0, 0, 0, 0xD, 0x10}}}, 16, {0, 10}, CheckLength::Back::kJump},
                      // Rows 4 to 8 play three times.
                      PassCase{"PatternLoop", {{4, 0, {0, 0, 0, 0xE, 0x60}}, {8, 0, {0, 0, 0, 0xE, 0x62}}}, 64 + 10,
                               {0, 0}, CheckLength::Back::kRestart}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The shared corpus ----

fs::path corpusFile(const char* name) { return fs::path(VORN_SHARED_DIR) / "xm-corpus" / name; }

SongCheck checkFile(const char* name) {
    std::string error;
    std::unique_ptr<Song> song = loadSongFile(corpusFile(name).string().c_str(), error);
    EXPECT_NE(song, nullptr) << error;
    if (!song) return {};
    SongCheck result = checkSong(*song, kRate, kMark);
    freeSong(std::move(song));
    return result;
}

#define SKIP_WITHOUT_CORPUS()                                        \
    if (!fs::is_directory(corpusFile("")))                           \
    GTEST_SKIP() << "no XM corpus at " << corpusFile("") << " (set VORN_SHARED_DIR)"

struct CorpusPlace {
    const char* file;
    const char* finding;
    size_t places;
    CheckPlace first;
};

// Read off the pattern data by hand: in E90.xm the left channel has E90
// without a note on 9 rows where the right one plays the note FT2 restarts;
// roadblas.xm is the song whose loop at the end of pattern 14 makes FT2 start
// pattern 22 at the loop's row; PatternDelays.xm uses OpenMPT's X6x; in
// SetEnvPos.xm the instrument of rows 8 and 12 has a volume sustain point (the
// right channel sets the pan FT2 would reach), the one of row 0 has none.
TEST(SongCheckCorpus, FindingsReadOffThePatterns) {
    SKIP_WITHOUT_CORPUS();
    const CorpusPlace cases[] = {
        {"effects/E90.xm", "E90 without a note", 9, {0, 2, 0, {0}, "E90"}},
        {"effects/PatternDelays.xm", "X6x fine pattern delay", 9, {1, 0, 0, {1}, "X61"}},
        {"effects/SetEnvPos.xm", "Lxx envelope position", 2, {0, 8, 0, {0}, "L30"}},
        {"songs/roadblas.xm", "E6x pattern loop", 1, {14, 63, 2, {11}, "E63"}},
        {"songs/roadblas.xm", "F00 speed 0", 1, {58, 15, 1, {40}, "F00"}},
        {"songs/roadblas.xm", "9xx without a note", 7, {0, 28, 3, {0}, "910"}},
    };
    for (const CorpusPlace& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.finding);
        const SongCheck result = checkFile(c.file);
        const CheckFinding* f = findingStarting(result, c.finding);
        ASSERT_NE(f, nullptr) << describe(result);
        ASSERT_EQ(f->places.size(), c.places);
        const CheckPlace& first = f->places[0];
        EXPECT_EQ(first.pattern, c.first.pattern);
        EXPECT_EQ(first.row, c.first.row);
        EXPECT_EQ(first.channel, c.first.channel);
        EXPECT_EQ(first.orders, c.first.orders);
        EXPECT_EQ(first.command, c.first.command);
    }
}

// Songs without the commands the player plays otherwise last what openmpt123
// says (the corpus' table), to the rounding of a tick.
TEST(SongCheckCorpus, SongLengthsAgreeWithAnotherPlayer) {
    SKIP_WITHOUT_CORPUS();
    const struct {
        const char* file;
        double seconds;
    } songs[] = {{"songs/bit_loader.xm", 84.537}, {"songs/slumberjack.xm", 205.631}, {"songs/sv_ttt.xm", 75.775},
                 {"songs/theday.xm", 173.528},    {"songs/villgust.xm", 17.856}};
    for (const auto& s : songs) {
        SCOPED_TRACE(s.file);
        const SongCheck result = checkFile(s.file);
        EXPECT_TRUE(result.length.repeats);
        EXPECT_NEAR(double(result.length.frames) / kRate, s.seconds, 0.05);
    }
}

}  // namespace
