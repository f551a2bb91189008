// Every module of the shared XM corpus through the loader: real songs and
// effect tests load with the values their headers give; fuzzer finds and
// truncated files are rejected with a reason or load into a song the player
// can index without further checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xm_builder.h"
#include "tests/support/unavailable.h"

namespace {

namespace fs = std::filesystem;

// Root of the shared corpus, fixed at build time through VORN_SHARED_DIR; the tests below read its
// songs, effects and malformed folders.
fs::path corpusDir() { return fs::path(VORN_SHARED_DIR) / "xm-corpus"; }

// Skips the test through VORN_SKIP_UNAVAILABLE when the corpus folder is absent, instead of
// failing on files that cannot be read.
#define SKIP_WITHOUT_CORPUS()         \
    if (!fs::is_directory(corpusDir())) \
    VORN_SKIP_UNAVAILABLE("no XM corpus at " << corpusDir() << " (set VORN_SHARED_DIR)")

// A file that cannot be opened yields an empty vector, since the iterator of a failed stream
// equals the end iterator.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Only .xm entries are taken. directory_iterator throws if the folder is missing, which
// SKIP_WITHOUT_CORPUS rules out for the corpus root but not for its subfolders.
std::vector<fs::path> modulesIn(const char* folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpusDir() / folder))
        if (entry.path().extension() == ".xm") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the test order and the failure messages the
    // same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// What the sequencer and the mixer take for granted about a loaded song.
void expectPlayable(const Song& song, const std::string& name) {
    // ASSERT_ macros here return from this function only and the caller goes on, which is why the
    // damaged-copy test checks for failures after each call.
    SCOPED_TRACE(name);
    ASSERT_GE(song.songLength, 1);
    ASSERT_LE(song.songLength, 256);
    EXPECT_LT(song.restartPosition, song.songLength);
    EXPECT_LE(song.channelCount, kMaxChannels);
    EXPECT_GE(song.defaultBpm, 1);
    EXPECT_LE(song.defaultBpm, 255);
    // There is one pattern for every slot, and each order entry below must name one of them.
    ASSERT_EQ(song.patterns.size(), size_t(song.patternSlots));
    for (int o = 0; o < song.songLength; ++o) EXPECT_LT(song.orderTable[o], song.patternSlots) << "order " << o;
    for (const Pattern& p : song.patterns) {
        EXPECT_GE(p.rows, 1);
        EXPECT_LE(p.rows, kMaxPatternRows);
        // Cells are stored one per channel for each row, so their count must be exactly rows times
        // channels.
        ASSERT_EQ(p.cells.size(), size_t(p.rows) * size_t(song.channelCount));
        for (const PatternCell& c : p.cells) {
            // Notes run up to 96, and kNoteKeyOff is the one value allowed above that.
            EXPECT_TRUE(c.note <= 96 || c.note == kNoteKeyOff) << int(c.note);
            EXPECT_LE(c.instrument, kMaxInstrumentNumber);
        }
    }

    ASSERT_EQ(song.instruments.size(), size_t(song.instrumentCount));
    for (const Instrument& in : song.instruments) {
        ASSERT_LE(in.sampleCount, kMaxSamplesPerInstrument);
        EXPECT_LE(in.volumeEnvelope.count, kEnvelopePoints);
        EXPECT_LE(in.panningEnvelope.count, kEnvelopePoints);
        // All kEnvelopePoints slots are checked, not only the first count of them, so unused
        // points must also stay within 64.
        for (int k = 0; k < kEnvelopePoints; ++k) {
            EXPECT_LE(in.volumeEnvelope.points[k].y, 64);
            EXPECT_LE(in.panningEnvelope.points[k].y, 64);
        }
        // Loop indices are checked only while the loop bit is set; a song whose loop bit is
        // cleared may keep them out of range.
        if (in.volumeEnvelope.type & kEnvelopeLoop) {
            EXPECT_LT(in.volumeEnvelope.loopStart, in.volumeEnvelope.count);
            EXPECT_LT(in.volumeEnvelope.loopEnd, in.volumeEnvelope.count);
        }
        if (in.panningEnvelope.type & kEnvelopeLoop) {
            EXPECT_LT(in.panningEnvelope.loopStart, in.panningEnvelope.count);
            EXPECT_LT(in.panningEnvelope.loopEnd, in.panningEnvelope.count);
        }
        // Every slot up to kMaxSamplesPerInstrument is filled, and those past sampleCount must
        // point at the shared emptySample, never at null.
        for (int j = 0; j < kMaxSamplesPerInstrument; ++j) {
            const Sample* s = in.samples[j];
            ASSERT_NE(s, nullptr);
            if (j >= in.sampleCount) {
                EXPECT_EQ(s, &emptySample);
                continue;
            }
            // Widened to 64 bits so that a loop start and length near the 32-bit limit cannot wrap
            // and pass the check.
            EXPECT_LE(uint64_t(s->loopStart) + s->loopLength, s->length);
            if (s->length == 0) {
                EXPECT_TRUE(s->data.empty());
                continue;
            }
            // Loaded samples are expected in 16 bits whatever the file held, with
            // kSampleGuardFrames extra frames after the last one.
            EXPECT_EQ(s->bits, 16);
            EXPECT_EQ(s->data.size(), size_t(s->length) + kSampleGuardFrames);
            EXPECT_GT(s->loopLength, 0u);
            // A sample without a loop is expected to carry a loop over its whole length, starting
            // at 0.
            if (s->loopType == kLoopNone) {
                EXPECT_EQ(s->loopStart, 0u);
                EXPECT_EQ(s->loopLength, s->length);
            } else {
                EXPECT_TRUE(s->loopType == kLoopForward || s->loopType == kLoopPingPong);
            }
        }
    }
}

struct SampleTally {
    int samples = 0, pingPong = 0;
};

// Only the first sampleCount slots of each instrument count; the rest are emptySample.
SampleTally tally(const Song& song) {
    SampleTally t;
    for (const Instrument& in : song.instruments)
        for (int j = 0; j < in.sampleCount; ++j) {
            ++t.samples;
            if (in.samples[j]->loopType == kLoopPingPong) ++t.pingPong;
        }
    return t;
}

TEST(LoaderCorpus, SongsLoadWithTheirHeaderValues) {
    SKIP_WITHOUT_CORPUS();
    // From the corpus README's header and samples columns.
    struct Case {
        const char* file;
        int channels, length, patterns, instruments, flags, tempo, bpm, samples, pingPong;
    } cases[] = {
        {"bit_loader.xm", 4, 25, 23, 4, 1, 3, 132, 4, 1},
        {"roadblas.xm", 4, 41, 59, 33, 0, 3, 125, 13, 0},
        {"slumberjack.xm", 8, 42, 27, 7, 1, 3, 84, 7, 0},
        {"sv_ttt.xm", 6, 16, 17, 44, 1, 4, 135, 6, 1},
        {"theday.xm", 8, 45, 42, 7, 1, 8, 160, 7, 2},
        {"villgust.xm", 4, 4, 4, 2, 1, 6, 215, 2, 0},
    };
    // The table must list every .xm in songs, so a song added to the folder fails here until it
    // gets a row.
    ASSERT_EQ(modulesIn("songs").size(), std::size(cases));
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = readFile(corpusDir() / "songs" / c.file);
        auto song = xmtest::loadModule(bytes);
        ASSERT_TRUE(song) << lastLoadError();
        SCOPED_TRACE(c.file);
        EXPECT_EQ(song->channelCount, c.channels);
        EXPECT_EQ(song->songLength, c.length);
        EXPECT_EQ(song->patternSlots, c.patterns);
        EXPECT_EQ(song->instrumentCount, c.instruments);
        EXPECT_EQ(song->flags, c.flags);
        EXPECT_EQ(song->defaultTempo, c.tempo);
        EXPECT_EQ(song->defaultBpm, c.bpm);
        EXPECT_EQ(tally(*song).samples, c.samples);
        EXPECT_EQ(tally(*song).pingPong, c.pingPong);
        expectPlayable(*song, c.file);
    }
}

TEST(LoaderCorpus, EffectTestsLoad) {
    SKIP_WITHOUT_CORPUS();
    std::vector<fs::path> files = modulesIn("effects");
    // EXPECT rather than ASSERT, so a changed file count is reported while every effect file found
    // is still loaded and checked.
    EXPECT_EQ(files.size(), 25u);
    for (const fs::path& path : files) {
        std::vector<uint8_t> bytes = readFile(path);
        auto song = xmtest::loadModule(bytes);
        ASSERT_TRUE(song) << lastLoadError();
        expectPlayable(*song, path.filename().string());
    }
}

// Its pattern header is 272 bytes long: read as 9 bytes, the pattern would
// take header bytes as notes and the instrument would be looked for in the
// middle of the packed data.
TEST(LoaderCorpus, PatternHeaderLengthIsHonoured) {
    SKIP_WITHOUT_CORPUS();
    std::vector<uint8_t> bytes = readFile(corpusDir() / "effects" / "pathead.xm");
    auto song = xmtest::loadModule(bytes);
    ASSERT_TRUE(song) << lastLoadError();
    const Pattern& p = song->patterns[0];
    EXPECT_EQ(p.rows, 16);
    int notes = 0;
    // Counts cells with a nonzero note; at least one is expected once the packed data is read from
    // the right offset.
    for (const PatternCell& c : p.cells) notes += c.note != 0;
    EXPECT_GT(notes, 0);
    EXPECT_EQ(p.cells[0].instrument, 1);
    ASSERT_EQ(song->instruments[0].sampleCount, 1);
    EXPECT_EQ(song->instruments[0].samples[0]->length, 32u);
}

TEST(LoaderCorpus, ShortHeaderWithRestartPosition) {
    SKIP_WITHOUT_CORPUS();
    std::vector<uint8_t> bytes = readFile(corpusDir() / "effects" / "openmpt_test.xm");
    auto song = xmtest::loadModule(bytes);
    ASSERT_TRUE(song) << lastLoadError();
    EXPECT_EQ(song->restartPosition, 1);
    EXPECT_EQ(song->defaultTempo, 5);
    EXPECT_EQ(song->defaultBpm, 139);
    EXPECT_EQ(song->flags, 4097);
    const Instrument& in = song->instruments[0];
    ASSERT_EQ(in.sampleCount, 3);
    EXPECT_EQ(in.volumeEnvelope.count, 3);
    EXPECT_EQ(in.panningEnvelope.count, 12);
    const Sample& s = *in.samples[0];
    EXPECT_EQ(s.length, 16u);
    EXPECT_EQ(s.loopStart, 1u);
    EXPECT_EQ(s.loopLength, 7u);
    EXPECT_EQ(s.loopType, kLoopPingPong);
    // Loop start 1 plus length 7 ends at frame 8, so the frame just past this ping-pong loop is
    // expected to repeat frame 7, the loop's last one.
    EXPECT_EQ(s.data[8], s.data[7]);
    // The second sample slot is filled but holds no frames.
    EXPECT_EQ(in.samples[1]->length, 0u);
}

TEST(LoaderCorpus, MalformedFilesAreRejectedOrLoadSafely) {
    SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* file;
        const char* rejection;  // null: loads
    } cases[] = {
        {"JUHO-Ihana_paiva_truncated.xm", nullptr},  // ends in instrument 11 of 31: 10 kept
        {"format_xm_pattrunc.xm", nullptr},          // packed data ends before the last row
        {"load_xm_invalid_comment_length.xm", nullptr},
        {"load_xm_invalid_instsize.xm", nullptr},    // its instrument runs past the end: left empty
        {"load_xm_invalid_pattern_length.xm", "pattern 0: its data"},
        {"load_xm_orders_mismatch.xm", nullptr},     // 210 orders read from beyond the header
        {"load_xm_zero_samples.xm", "song length is 0"},
        {"play_xm_bad_env_sustain.xm", nullptr},
        {"play_xm_bad_instrument.xm", nullptr},
        {"play_xm_vol_env_clamp.xm", nullptr},
    };
    // As for the songs, every file in malformed needs a row here.
    ASSERT_EQ(modulesIn("malformed").size(), std::size(cases));
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = readFile(corpusDir() / "malformed" / c.file);
        auto song = xmtest::loadModule(bytes);
        // A rejection is matched as a substring of lastLoadError, so the message may carry the
        // file name or more detail around it.
        if (c.rejection) {
            EXPECT_EQ(song, nullptr) << c.file;
            EXPECT_NE(lastLoadError().find(c.rejection), std::string::npos) << c.file << ": " << lastLoadError();
        } else {
            ASSERT_TRUE(song) << c.file << ": " << lastLoadError();
            // A damaged file that loads must still meet every rule of expectPlayable.
            expectPlayable(*song, c.file);
        }
    }
}

TEST(LoaderCorpus, TruncatedSongKeepsItsEarlierInstruments) {
    SKIP_WITHOUT_CORPUS();
    std::vector<uint8_t> bytes = readFile(corpusDir() / "malformed" / "JUHO-Ihana_paiva_truncated.xm");
    auto song = xmtest::loadModule(bytes);
    ASSERT_TRUE(song) << lastLoadError();
    // The instrument count comes from the header, so records past the point where the file ends
    // exist but are empty.
    ASSERT_EQ(song->instrumentCount, 31);
    // Sample counts of the ten instruments read in full, some of which hold none.
    const int samples[] = {1, 1, 0, 1, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(song->instruments[i].sampleCount, samples[i]) << i;
    for (int i = 10; i < 31; ++i) EXPECT_EQ(song->instruments[i].sampleCount, 0) << i;
    EXPECT_EQ(song->instruments[0].samples[0]->length, 740u);
}

// Every prefix of a real song and a byte set to 0xFF at every offset of its
// headers: each load is rejected or yields a playable song. Run under the
// sanitizers, this is the check that nothing outside a buffer is touched.
TEST(LoaderCorpus, DamagedCopiesOfASongStayInBounds) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<uint8_t> original = readFile(corpusDir() / "songs" / "villgust.xm");
    ASSERT_FALSE(original.empty());
    // Every prefix, from the empty file up to one byte short of the whole.
    for (size_t cut = 0; cut < original.size(); ++cut) {
        std::vector<uint8_t> bytes(original.begin(), original.begin() + long(cut));
        auto song = xmtest::loadModule(bytes);
        if (song) expectPlayable(*song, "cut at " + std::to_string(cut));
        // Stops at the first bad copy, so one fault does not repeat across thousands of copies in
        // the log.
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    // Starts at 17, past the identification text, since changing any byte there only gets the file
    // rejected, as IdentificationTextMustMatchEveryByte shows.
    for (size_t at = 17; at < original.size(); ++at) {
        std::vector<uint8_t> bytes = original;
        // Each copy differs from the original in one byte only, so a failure names the exact
        // offset that causes it.
        bytes[at] = 0xFF;
        auto song = xmtest::loadModule(bytes);
        if (song) expectPlayable(*song, "0xFF at " + std::to_string(at));
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

}  // namespace
