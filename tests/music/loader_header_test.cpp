/*
 * Checks how the loader reads a module's header and order table. Each test builds an XmModule,
 * usually changing a few fields from its defaults, loads its bytes through loadModule, and
 * compares the resulting Song or the text of lastLoadError. Values out of range are expected to be
 * rejected with a reason that starts with the file name. Orders that name missing patterns, and
 * restart positions beyond the song, are repaired instead. The last tests cover loading through
 * the registered file hooks, the hook functions given a null stream, and freeSong.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "music/file_hooks.h"
#include "music/memory_file.h"
#include "music/output.h"
#include "music/song.h"
#include "xm_builder.h"

namespace {

using xmtest::loadModule;
using xmtest::XmModule;
using xmtest::XmPattern;

// songLength is not set, so the three orders given determine it. A successful load leaves
// lastLoadError empty, and global volume starts at 64.
TEST(LoaderHeader, ReadsTheHeaderFields) {
    XmModule m;
    m.orders = {0, 1, 0};
    m.patterns = {XmPattern{}, XmPattern{}};
    m.restartPosition = 2;
    m.channels = 6;
    m.flags = 0;
    m.tempo = 4;
    m.bpm = 130;
    m.instruments.resize(3);
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(lastLoadError(), "");
    EXPECT_EQ(song->songLength, 3);
    EXPECT_EQ(song->restartPosition, 2);
    EXPECT_EQ(song->channelCount, 6);
    EXPECT_EQ(song->instrumentCount, 3);
    EXPECT_EQ(song->instruments.size(), 3u);
    EXPECT_EQ(song->flags, 0);
    EXPECT_EQ(song->defaultTempo, 4);
    EXPECT_EQ(song->defaultBpm, 130);
    EXPECT_EQ(song->orderTable[1], 1);
    EXPECT_EQ(song->initialGlobalVolume, 64);
    EXPECT_EQ(song->sampleHook, nullptr);
}

TEST(LoaderHeader, IdentificationTextMustMatchEveryByte) {
    struct Case {
        const char* text;
        bool loads;
    } cases[] = {
        {"Extended Module: ", true},
        {"Extended Module:x", false},  // anything but the space
        {"Extended Module:\0", false},
        {"extended Module: ", false},
        {"Extended Modul3: ", false},
        {"Extended Instr.: ", false},
    };
    for (const Case& c : cases) {
        XmModule m;
        // Copies exactly 17 bytes, so the "\0" case puts a zero in the last byte rather than
        // ending the text early.
        std::memcpy(m.identification.data(), c.text, 17);
        auto song = loadModule(m);
        EXPECT_EQ(song != nullptr, c.loads) << c.text;
        if (!c.loads) {
            EXPECT_NE(lastLoadError().find("not an XM module"), std::string::npos);
        }
    }
}

TEST(LoaderHeader, OrderTableNamingMissingPatternsAddsEmptySlots) {
    XmModule m;
    m.channels = 2;
    m.patterns.assign(10, XmPattern{.rows = 32});
    // Order 12 names a pattern the file lacks, so slots 10 to 12 are added empty: 64 rows of 2
    // channels, 128 cells each.
    m.orders = {0, 12, 3};
    m.orders.resize(20, 0);
    m.orders[15] = 200;  // beyond the song length: not played, not counted
    m.songLength = 3;
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    // Both counts come to the highest order within the song length plus one: 12 + 1 = 13.
    EXPECT_EQ(song->usedPatterns, 13);
    EXPECT_EQ(song->patternSlots, 13);
    ASSERT_EQ(song->patterns.size(), 13u);
    EXPECT_EQ(song->patterns[9].rows, 32);
    for (int p = 10; p <= 12; ++p) {
        EXPECT_EQ(song->patterns[p].rows, 64) << p;
        ASSERT_EQ(song->patterns[p].cells.size(), 128u) << p;
        for (const PatternCell& c : song->patterns[p].cells) EXPECT_EQ(c.note | c.instrument | c.effect, 0);
    }
}

TEST(LoaderHeader, FilePatternsBeyondTheOrdersAreKept) {
    XmModule m;
    m.patterns.assign(5, XmPattern{});
    m.orders = {1};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    // The orders name at most pattern 1, giving usedPatterns 2, but all 5 patterns of the file
    // keep their slots.
    EXPECT_EQ(song->usedPatterns, 2);
    EXPECT_EQ(song->patternSlots, 5);
    EXPECT_EQ(song->patterns.size(), 5u);
}

TEST(LoaderHeader, HeaderSizePlacesTheFirstPattern) {
    // 22 bytes of header hold two order entries; the pattern follows at once.
    XmModule m;
    m.headerSize = 22;
    m.orders = {0, 0};
    m.patterns = {XmPattern{.rows = 5, .cells = {{4, 1, {.note = 13, .instrument = 1}}}}};
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->patterns[0].rows, 5);
    // Cells are stored one per channel for each row, with four channels here, so row 4, channel 1
    // sits at 4 * 4 + 1 = 17.
    EXPECT_EQ(song->patterns[0].cells[4 * 4 + 1].note, 13);
}

TEST(LoaderHeader, RestartPositionOutsideTheOrdersBecomesZero) {
    XmModule m;
    m.orders = {0, 0};
    // 2 equals the song length itself, the first value outside the orders; 255 and 1000 are larger
    // ones.
    for (uint16_t restart : {2, 255, 1000}) {
        m.restartPosition = restart;
        auto song = loadModule(m);
        ASSERT_TRUE(song) << lastLoadError();
        EXPECT_EQ(song->restartPosition, 0) << restart;
    }
}

TEST(LoaderHeader, RejectsValuesThePlayerCannotHold) {
    struct Case {
        const char* what;
        void (*edit)(XmModule&);
        const char* reason;
    } cases[] = {
        {"song length 0", [](XmModule& m) { m.songLength = 0; }, "song length is 0"},
        {"song length 257", [](XmModule& m) { m.songLength = 257; }, "song length 257 is above 256"},
        {"33 channels", [](XmModule& m) { m.channels = 33; }, "33 channels (32 at most)"},
        {"257 patterns", [](XmModule& m) { m.patternCount = 257; }, "257 patterns (256 at most)"},
        {"129 instruments", [](XmModule& m) { m.instrumentCount = 129; }, "129 instruments (128 at most)"},
        {"BPM 0", [](XmModule& m) { m.bpm = 0; }, "default BPM 0 is outside 1 to 255"},
        {"BPM 256", [](XmModule& m) { m.bpm = 256; }, "default BPM 256"},
        {"BPM 40000", [](XmModule& m) { m.bpm = 40000; }, "default BPM 40000"},
        {"header past the end", [](XmModule& m) { m.headerSize = 0xFFFFFF00; },
         "header size 4294967040 runs past the end of the file"},
    };
    for (const Case& c : cases) {
        XmModule m;
        c.edit(m);
        EXPECT_EQ(loadModule(m), nullptr) << c.what;
        // rfind at position 0 checks that the message starts with the file name loadModule gives.
        EXPECT_EQ(lastLoadError().rfind("test.xm: ", 0), 0u) << lastLoadError();
        EXPECT_NE(lastLoadError().find(c.reason), std::string::npos) << c.what << ": " << lastLoadError();
    }
}

// Each value is at its largest accepted: 32 channels, BPM 255, 256 orders and 128 instruments.
// Order 255 names pattern 255, so 256 slots exist, and the added one holds 64 rows of 32 cells.
TEST(LoaderHeader, LimitsThemselvesLoad) {
    XmModule m;
    m.channels = 32;
    m.bpm = 255;
    m.orders.assign(256, 0);
    m.orders[255] = 255;
    m.instruments.resize(128);
    auto song = loadModule(m);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->songLength, 256);
    EXPECT_EQ(song->patternSlots, 256);
    EXPECT_EQ(song->patterns[255].cells.size(), 64u * 32);
}

TEST(LoaderHeader, ShortFilesAreRejectedNotOverread) {
    std::vector<uint8_t> full = XmModule{}.build();
    // Prefixes of a complete default module, from empty to a cut inside it; each is expected to be
    // rejected with a message.
    for (size_t cut : {0, 16, 17, 60, 64, 79, 80, 200}) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_EQ(loadModule(bytes), nullptr) << cut;
        EXPECT_NE(lastLoadError(), "") << cut;
    }
}

TEST(LoaderHeader, WithoutHooksOrFileNothingLoads) {
    // A null seek hook leaves the hooks unregistered, so fileHooksSet reports false and loadSong
    // fails with the no-hooks message.
    setFileHooks(memOpen, memClose, memRead, nullptr, memTell);
    EXPECT_FALSE(fileHooksSet());
    EXPECT_EQ(loadSong("song.xm", nullptr), nullptr);
    EXPECT_EQ(lastLoadError(), "song.xm: no file hooks are registered");

    // With every hook set but an open hook that returns null, loading fails with a different
    // message.
    setFileHooks([](const char*) -> void* { return nullptr; }, memClose, memRead, memSeek, memTell);
    EXPECT_TRUE(fileHooksSet());
    EXPECT_EQ(loadSong("song.xm", nullptr), nullptr);
    EXPECT_EQ(lastLoadError(), "song.xm: cannot be opened");
}

TEST(LoaderHeader, StreamOperationsWithoutStreamDoNothing) {
    uint8_t b = 9;
    // A null stream reads nothing and leaves the buffer unchanged; seek and close on it are
    // expected to return without effect.
    EXPECT_EQ(readHookedFile(&b, 1, nullptr), 0);
    EXPECT_EQ(b, 9);
    seekHookedFile(nullptr, 5, 0);
    EXPECT_EQ(tellHookedFile(nullptr), 0);
    closeHookedFile(nullptr);
}

TEST(LoaderHeader, FreeSongReleasesAndRefusesNone) {
    auto song = loadModule(XmModule{});
    ASSERT_TRUE(song);
    // freeSong takes the song and reports true when there was one to free, and false for null.
    EXPECT_TRUE(freeSong(std::move(song)));
    EXPECT_FALSE(freeSong(nullptr));
}

}  // namespace
