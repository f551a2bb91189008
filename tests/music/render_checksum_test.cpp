// Pinned checksums of whole renders: the embedded song at three rates, the
// start of every corpus song and every effect file through to its end. Any
// change to the sequencer's or the mixer's arithmetic moves one of them; a
// speed-up of the mixer must leave every one as it is. A deliberate change of
// behaviour re-pins the values the failure message prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "tests/support/own_intro.h"
#include "tests/support/unavailable.h"

namespace {

namespace fs = std::filesystem;

fs::path corpusDir() { return fs::path(VORN_SHARED_DIR) / "xm-corpus"; }

// FNV-1a over the little-endian bytes of the samples.
uint64_t checksum(const std::vector<int16_t>& pcm) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int16_t s : pcm) {
        const uint16_t u = uint16_t(s);
        for (uint8_t byte : {uint8_t(u), uint8_t(u >> 8)}) {
            h ^= byte;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::string hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct Case {
    const char* file;  // under the corpus; empty for the embedded song
    int32_t rate;
    int32_t seconds;   // the first seconds; 0 for one pass through the song
    uint64_t expected;
};

// Songs: long enough for several patterns, note starts on every channel,
// loops and ramps. Effect files: once through, at most 30 seconds.
constexpr int32_t kSongSeconds = 12;
constexpr int64_t kMaxEffectFrames = 44100 * 30;

const Case kCases[] = {
    {"", 44100, kSongSeconds, 0xeb3eac2ebf0fcd1aull},
    {"", 48000, kSongSeconds, 0xd71ba69d6213037full},
    {"", 22050, kSongSeconds, 0xe9a5be7df6a508b0ull},
    {"songs/bit_loader.xm", 44100, kSongSeconds, 0xe176fc2d0deb62f4ull},
    {"songs/roadblas.xm", 44100, kSongSeconds, 0x06f43061fd3a1ce9ull},
    {"songs/slumberjack.xm", 44100, kSongSeconds, 0x3fc614acae1128d1ull},
    {"songs/sv_ttt.xm", 44100, kSongSeconds, 0x1f93dec394c73449ull},
    {"songs/theday.xm", 44100, kSongSeconds, 0x57d9b6007fff1e3aull},
    {"songs/villgust.xm", 44100, kSongSeconds, 0xce4c50a189449fc6ull},
    {"songs/theday.xm", 48000, kSongSeconds, 0xabb4143c7f234098ull},
    {"effects/Arpeggio.xm", 44100, 0, 0x303ed17c4077ef4dull},
    {"effects/ArpeggioClamp.xm", 44100, 0, 0xc8e0bf527bc78ee1ull},
    {"effects/AutoVibratoSweepKeyOff.xm", 44100, 0, 0x79996547417b28adull},
    {"effects/BidiPrecision.xm", 44100, 0, 0x89c5aa4da243de09ull},
    {"effects/E90.xm", 44100, 0, 0x527ff68c6f039a29ull},
    {"effects/EnvLoops.xm", 44100, 0, 0xe6b19e5b83f8b34cull},
    {"effects/FT2PanLaw.xm", 44100, 0, 0xbe586f555f5edd5eull},
    {"effects/PanSustainRelease.xm", 44100, 0, 0x5cf98c3ac46c84ecull},
    {"effects/PatLoop-Break.xm", 44100, 0, 0xa6d5d42959ad2d15ull},
    {"effects/PatternDelay-NoteDelay.xm", 44100, 0, 0xc0cc46e6d13a6b06ull},
    {"effects/PatternDelays.xm", 44100, 0, 0x42dd58b3831babb6ull},
    {"effects/Porta-LinkMem.xm", 44100, 0, 0x7af5a6670977a8f7ull},
    {"effects/PortaResetDirection.xm", 44100, 0, 0x24c936a34d82e4b5ull},
    {"effects/SetEnvPos.xm", 44100, 0, 0xaf145b57233b2279ull},
    {"effects/TonePortamentoMemory.xm", 44100, 0, 0x9707c97cbf31188cull},
    {"effects/Tremor.xm", 44100, 0, 0x648220ff5ca90495ull},
    {"effects/VibratoDouble.xm", 44100, 0, 0xa779cd9c4ab7545aull},
    {"effects/VibratoWaveforms.xm", 44100, 0, 0xe2625b5b10876df9ull},
    {"effects/bidi_sync.xm", 44100, 0, 0xebf489c0461190a5ull},
    {"effects/delay2.xm", 44100, 0, 0xc9f6a78becefa311ull},
    {"effects/key_off.xm", 44100, 0, 0xecb1672cc7cd77ffull},
    {"effects/libxmp_test.xm", 44100, 0, 0xbaf4cdb51a610325ull},
    {"effects/openmpt_test.xm", 44100, 0, 0x794460790ba60925ull},
    {"effects/pathead.xm", 44100, 0, 0xa00d98f2bb01e235ull},
    {"effects/pattern_jump_ft2_break.xm", 44100, 0, 0xa33f45ce9bc55725ull},
};

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void expectRender(const Case& c, std::vector<uint8_t> bytes) {
    const std::string name = *c.file ? c.file : "(embedded song)";
    SCOPED_TRACE(name + " at " + std::to_string(c.rate) + " Hz");
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(bytes, name.c_str(), error);
    ASSERT_TRUE(song) << error;
    const std::vector<int16_t> pcm = c.seconds > 0 ? renderSong(*song, c.rate, int64_t(c.rate) * c.seconds)
                                                   : renderSongOnce(*song, c.rate, kMaxEffectFrames);
    freeSong(std::move(song));
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(hex(checksum(pcm)), hex(c.expected)) << pcm.size() / 2 << " frames";
}

TEST(RenderChecksum, EmbeddedSongIsUnchanged) {
    VORN_ONLY_WITH_OWN_SONG();
    for (const Case& c : kCases) {
        if (!*c.file) expectRender(c, {songBytes().begin(), songBytes().end()});
    }
}

TEST(RenderChecksum, CorpusRendersAreUnchanged) {
    if (!fs::is_directory(corpusDir())) VORN_SKIP_UNAVAILABLE("no XM corpus at " << corpusDir() << " (set VORN_SHARED_DIR)");
    for (const Case& c : kCases) {
        if (*c.file) expectRender(c, readFile(corpusDir() / c.file));
    }
}

}  // namespace
