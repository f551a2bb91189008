// vorn song check FILE.xm: what the intro's player will do with a module.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_check.h"
#include "music/song_file.h"
#include "tools/args/args.h"
#include "tools/vorn/commands.h"

namespace {

// Places listed per difference without --all; the same constant is printed into the usage text
// through %zu.
constexpr size_t kPlacesShown = 5;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn song check FILE.xm [--all]\n\n"
                 "Tells what the intro's player will do with an XM module written in a tracker\n"
                 "(FastTracker 2, MilkyTracker, OpenMPT): whether it loads (and why not), the\n"
                 "places where its rules differ from FastTracker 2's, the commands it ignores,\n"
                 "and how long the song lasts as the intro plays it: the player's own sequencer\n"
                 "runs through the song, following its speed, jumps, breaks and loops, until it\n"
                 "comes back to a row it has played (the intro then plays on in a loop).\n"
                 "Only the rows the song reaches are looked at. Patterns, rows and order\n"
                 "positions count from 0, channels from 1 (decimal).\n\n"
                 "  --all   list every place of each difference (otherwise the first %zu)\n\n"
                 "Exit status: 0 when the player takes the file (whatever it found), 1 when it\n"
                 "refuses it or it cannot be read, 2 for a wrong command line.\n\n"
                 "'vorn song check' is this command: to render into a file named 'check',\n"
                 "write 'vorn song ./check'.\n",
                 kPlacesShown);
}

// Chooses the singular only for exactly one, so zero reads "0 places".
const char* places(size_t count) { return count == 1 ? "place" : "places"; }

std::string duration(int64_t frames, int32_t rate) {
    const double seconds = double(frames) / rate;
    const auto minutes = int64_t(seconds / 60);
    char text[64];
    std::snprintf(text, sizeof text, "%" PRId64 ":%06.3f (%.3f s)", minutes, seconds - 60.0 * double(minutes),
                  seconds);
    return text;
}

// {3, 7} gives "orders 3, 7" and {3} gives "order 3".
std::string orderList(const std::vector<int32_t>& orders) {
    std::string text = orders.size() == 1 ? "order " : "orders ";
    for (size_t i = 0; i < orders.size(); ++i) text += (i ? ", " : "") + std::to_string(orders[i]);
    return text;
}

std::string cellText(const CheckPlace& place) {
    char text[96];
    // The channel is shown plus one because the usage text counts channels from 1, while patterns
    // and rows count from 0.
    std::snprintf(text, sizeof text, "pattern %d row %d channel %d", place.pattern, place.row, place.channel + 1);
    return text;
}

std::string rowText(const Song& song, const RowStart& at) {
    char text[96];
    std::snprintf(text, sizeof text, "order %d (pattern %d) row %d", at.order,
                  song.orderTable[size_t(at.order) % kOrderTableEntries], at.row);
    return text;
}

void printHeader(const char* path, const Song& song) {
    std::printf("%s: the player takes it: %d channels, %d orders (restart at order %d), %zu patterns, "
                "%d instruments, %s frequency table, speed %d, BPM %d\n",
                path, song.channelCount, song.songLength, song.restartPosition, song.patterns.size(),
                song.instrumentCount, usesLinearTable(song) ? "linear" : "Amiga", song.defaultTempo,
                song.defaultBpm);
    // The repair list comes from a call that takes no song, so it reflects the most recent load;
    // runSongCheck calls this right after loadSongFile for that reason.
    const std::vector<std::string>& repairs = lastLoadRepairs();
    if (!repairs.empty()) std::printf("what the loader changed to take it:\n");
    for (const std::string& repair : repairs) std::printf("  %s\n", repair.c_str());
}

void printLength(const Song& song, const CheckLength& length) {
    // Without a repeat, the sequencer never came back to a played row, so frames and rows describe
    // only the span that was checked.
    if (!length.repeats) {
        std::printf("length: it does not come back to a row it played within %s (%" PRId64
                    " rows): a pattern loop that never ends\n",
                    duration(length.frames, kMusicRate).c_str(), length.rows);
        return;
    }
    // Any value of back other than restart or jump is printed as an E6x pattern loop.
    std::printf("length: %s, %" PRId64 " rows; then it goes back to %s (%s) and plays on: the intro loops it\n",
                duration(length.frames, kMusicRate).c_str(), length.rows, rowText(song, length.repeatsAt).c_str(),
                length.back == CheckLength::Back::kRestart ? "the restart position"
                : length.back == CheckLength::Back::kJump  ? "a Bxx/Dxx jump back"
                                                           : "an E6x pattern loop");
    // markReached tells whether the song was still playing when the intro's kRunSeconds ran out;
    // atMark is the row playing at that moment.
    if (length.markReached)
        std::printf("the intro ends after %.0f s, in %s\n", kRunSeconds, rowText(song, length.atMark).c_str());
    else
        std::printf("the song is shorter than the intro's %.0f s: the intro hears it restart\n", kRunSeconds);
}

// Counts places, not findings: two differences with 3 and 4 places give 7.
size_t placeCount(const SongCheck& check, CheckKind kind) {
    size_t count = 0;
    for (const CheckFinding& f : check.findings)
        if (f.kind == kind) count += f.places.size();
    return count;
}

void printDifferences(const SongCheck& check, bool all) {
    const size_t count = placeCount(check, CheckKind::kDifference);
    std::printf("differences from FastTracker 2: %zu %s\n", count, places(count));
    for (const CheckFinding& f : check.findings) {
        if (f.kind != CheckKind::kDifference) continue;
        std::printf("  %s: %zu %s\n", f.what.c_str(), f.places.size(), places(f.places.size()));
        // A difference with 12 places shows 5 of them and then "... and 7 more".
        const size_t shown = all ? f.places.size() : std::min(f.places.size(), kPlacesShown);
        for (size_t i = 0; i < shown; ++i)
            std::printf("    %s (%s): %s\n", cellText(f.places[i]).c_str(), orderList(f.places[i].orders).c_str(),
                        f.places[i].command.c_str());
        if (shown < f.places.size()) std::printf("    ... and %zu more (--all lists them)\n", f.places.size() - shown);
    }
}

void printIgnored(const SongCheck& check) {
    const size_t count = placeCount(check, CheckKind::kIgnored);
    std::printf("ignored by the player: %zu %s\n", count, places(count));
    for (const CheckFinding& f : check.findings) {
        if (f.kind != CheckKind::kIgnored) continue;
        // Only the first place of each ignored command is printed; front() relies on every finding
        // having at least one place.
        std::printf("  %s: ignored, %zu %s (first: %s, %s)\n", f.what.c_str(), f.places.size(),
                    places(f.places.size()), cellText(f.places.front()).c_str(),
                    orderList(f.places.front().orders).c_str());
    }
}

}  // namespace

int runSongCheck(int argc, char** argv) {
    const char* path = nullptr;
    bool all = false;
    args::CommandLine line("vorn song check", usage, {args::flag("--all", all)},
                           {args::required(path, "no XM file given")});
    line.wordShape = args::WordShape::kNoDashOrLoneDash;
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    std::string error;
    // A file that will not load exits with 1, as the usage text promises; the loader's reason is
    // printed.
    std::unique_ptr<Song> song = loadSongFile(path, error);
    if (!song) {
        std::fprintf(stderr, "vorn song check: %s\n", error.c_str());
        return 1;
    }
    printHeader(path, *song);
    // Checked at the player's rate against the intro's run time, the same kRunSeconds that
    // printLength reports.
    const SongCheck check = checkSong(*song, kMusicRate, kRunSeconds);
    printLength(*song, check.length);
    printDifferences(check, all);
    printIgnored(check);
    // The song is freed only after the printing, since printLength reads its order table.
    freeSong(std::move(song));
    return 0;
}
