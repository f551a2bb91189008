#include "music/xm_loader.h"

#include <algorithm>
#include <cstring>

#include "music/xm_instruments.h"
#include "music/xm_patterns.h"
#include "music/xm_reader.h"

const Sample emptySample;
const Instrument emptyInstrument;

namespace {

constexpr char kIdentification[] = "Extended Module: ";
constexpr int32_t kIdentificationBytes = 17;
constexpr int64_t kHeaderSizeOffset = 60;
constexpr int32_t kMaxPatterns = 256;
constexpr int32_t kMaxBpm = 255;

std::string loadError;
std::vector<std::string> loadRepairs;

// Header fields from offset 60 up to the order table; checks them against
// the player's tables and leaves the reader at the first pattern.
bool readHeader(Song& song, XmReader& in, int32_t& patternCount) {
    uint8_t identification[kIdentificationBytes];
    in.seek(0);
    in.bytes(identification, kIdentificationBytes);
    if (std::memcmp(identification, kIdentification, kIdentificationBytes) != 0)
        return in.fail("not an XM module (it does not begin with \"Extended Module: \")");
    song.initialGlobalVolume = kMaximumVolume;

    in.seek(kHeaderSizeOffset);
    uint32_t headerSize = in.u32();
    uint16_t songLength = in.u16();
    uint16_t restartPosition = in.u16();
    uint16_t channelCount = in.u16();
    uint16_t filePatterns = in.u16();
    uint16_t instrumentCount = in.u16();
    song.flags = in.u16();
    uint16_t defaultTempo = in.u16();
    uint16_t defaultBpm = in.u16();
    in.bytes(song.orderTable.data(), kOrderTableEntries);

    if (songLength == 0) return in.fail("song length is 0: there is no order to play");
    if (songLength > kOrderTableEntries)
        return in.fail("song length %u is above 256", songLength);
    if (channelCount > kMaxChannels) return in.fail("%u channels (32 at most)", channelCount);
    if (filePatterns > kMaxPatterns) return in.fail("%u patterns (256 at most)", filePatterns);
    if (instrumentCount > kMaxInstrumentNumber)
        return in.fail("%u instruments (128 at most)", instrumentCount);
    // BPM 0 would make a tick endless.
    if (defaultBpm == 0 || defaultBpm > kMaxBpm)
        return in.fail("default BPM %u is outside 1 to 255", defaultBpm);
    if (!in.fits(kHeaderSizeOffset, headerSize))
        return in.fail("header size %u runs past the end of the file", headerSize);

    song.songLength = static_cast<int16_t>(songLength);
    // The song goes on at the restart position after its last order: one
    // outside the played orders could name a pattern that was never loaded.
    song.restartPosition = static_cast<int16_t>(restartPosition < songLength ? restartPosition : 0);
    if (restartPosition >= songLength)
        in.repair("restart position %u is not below the song length %u: the song restarts at order 0",
                  restartPosition, songLength);
    song.channelCount = static_cast<int16_t>(channelCount);
    song.instrumentCount = static_cast<int16_t>(instrumentCount);
    song.defaultTempo = static_cast<int16_t>(defaultTempo);
    song.defaultBpm = static_cast<int16_t>(defaultBpm);
    patternCount = filePatterns;
    in.seek(kHeaderSizeOffset + headerSize);
    return true;
}

}  // namespace

bool parseSong(Song& song, HookedFile& file) {
    XmReader in(file);
    int32_t patternCount = 0;
    bool ok = readHeader(song, in, patternCount);
    if (ok) {
        auto played = song.orderTable.begin() + song.songLength;
        song.usedPatterns = 1 + *std::max_element(song.orderTable.begin(), played);
        song.patternSlots = std::max(song.usedPatterns, patternCount);
        ok = readPatterns(song, in, patternCount) && readInstruments(song, in);
    }
    loadError = in.error();
    loadRepairs = in.repairs();
    return ok;
}

std::unique_ptr<Song> loadSong(const char* name, SampleHook hook) {
    std::string shownName = name ? name : "";
    loadRepairs.clear();
    if (!fileHooksSet()) {
        loadError = shownName + ": no file hooks are registered";
        return nullptr;
    }
    auto song = std::make_unique<Song>();
    std::unique_ptr<HookedFile> file = openHookedFile(name);
    if (!file) {
        loadError = shownName + ": cannot be opened";
        return nullptr;
    }
    song->sampleHook = hook;
    bool ok = parseSong(*song, *file);
    closeHookedFile(std::move(file));
    if (!ok) {
        loadError = shownName + ": " + loadError;
        loadRepairs.clear();
        return nullptr;
    }
    return song;
}

const std::string& lastLoadError() { return loadError; }

const std::vector<std::string>& lastLoadRepairs() { return loadRepairs; }

