#include "music/xm_loader.h"

#include <algorithm>
#include <cstring>
#include <string>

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

// What the last load said: the name it was given, why it failed, and what
// it repaired. The sentences are made when asked for.
std::string loadName;
bool loadFailed = false;
LoadNote loadFailure{};
std::vector<LoadNote> loadRepairs;
// The sentences last made; namespace-scope rather than function-local, so
// that no guard code (and with it the exception runtime) is needed.
std::string loadErrorText;
std::vector<std::string> loadRepairTexts;

// Header fields from offset 60 up to the order table; checks them against
// the player's tables and leaves the reader at the first pattern.
bool readHeader(Song& song, XmReader& in, int32_t& patternCount) {
    uint8_t identification[kIdentificationBytes];
    in.seek(0);
    in.bytes(identification, kIdentificationBytes);
    if (std::memcmp(identification, kIdentification, kIdentificationBytes) != 0)
        return in.fail(LoadMessage::kNotXm);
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

    if (songLength == 0) return in.fail(LoadMessage::kSongLengthZero);
    if (songLength > kOrderTableEntries) return in.fail(LoadMessage::kSongLengthAbove256, songLength);
    if (channelCount > kMaxChannels) return in.fail(LoadMessage::kTooManyChannels, channelCount);
    if (filePatterns > kMaxPatterns) return in.fail(LoadMessage::kTooManyPatterns, filePatterns);
    if (instrumentCount > kMaxInstrumentNumber) return in.fail(LoadMessage::kTooManyInstruments, instrumentCount);
    // BPM 0 would make a tick endless.
    if (defaultBpm == 0 || defaultBpm > kMaxBpm)
        return in.fail(LoadMessage::kBpmOutOfRange, defaultBpm);
    if (!in.fits(kHeaderSizeOffset, headerSize))
        return in.fail(LoadMessage::kHeaderPastEnd, headerSize);

    song.songLength = static_cast<int16_t>(songLength);
    // The song goes on at the restart position after its last order: one
    // outside the played orders could name a pattern that was never loaded.
    song.restartPosition = static_cast<int16_t>(restartPosition < songLength ? restartPosition : 0);
    if (restartPosition >= songLength) in.repair(LoadMessage::kRestartPastEnd, restartPosition, songLength);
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
    loadFailed = in.failed();
    loadFailure = in.failure();
    loadRepairs = in.takeRepairs();
    return ok;
}

std::unique_ptr<Song> loadSong(const char* name, SampleHook hook) {
    loadName = name ? name : "";
    loadRepairs.clear();
    loadFailed = true;
    if (!fileHooksSet()) {
        loadFailure = {LoadMessage::kNoFileHooks, {}};
        return nullptr;
    }
    auto song = std::make_unique<Song>();
    std::unique_ptr<HookedFile> file = openHookedFile(name);
    if (!file) {
        loadFailure = {LoadMessage::kCannotOpen, {}};
        return nullptr;
    }
    song->sampleHook = hook;
    bool ok = parseSong(*song, *file);
    closeHookedFile(std::move(file));
    if (!ok) {
        loadRepairs.clear();
        return nullptr;
    }
    return song;
}

const std::string& lastLoadError() {
    loadErrorText = loadFailed ? loadName + ": " + loadMessageText(loadFailure) : "";
    return loadErrorText;
}

const std::vector<std::string>& lastLoadRepairs() {
    std::vector<std::string>& texts = loadRepairTexts;
    texts.clear();
    for (size_t i = 0; i < loadRepairs.size(); ++i) {
        if (loadRepairs[i].message != LoadMessage::kMissingPattern) {
            texts.push_back(loadMessageText(loadRepairs[i]));
            continue;
        }
        // The missing patterns are noted one by one and said in one sentence.
        const LoadNote& first = loadRepairs[i];
        std::string list = std::to_string(first.values[0]);
        while (i + 1 < loadRepairs.size() && loadRepairs[i + 1].message == LoadMessage::kMissingPattern)
            list += ", " + std::to_string(loadRepairs[++i].values[0]);
        texts.push_back(loadMessageText(first, list));
    }
    return texts;
}
