#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/song.h"
#include "music/song_pass.h"

// What the player makes of a module written in a tracker: the places where
// its rules differ from FastTracker 2's, the commands it leaves out, and how
// long one pass through the song lasts. The song is played through the
// sequencer and the effect commands themselves, tick by tick, without mixing,
// so the findings are those of the rows the player really reaches.

// A cell of the song where a finding applies.
struct CheckPlace {
    int32_t pattern = 0;
    int32_t row = 0;
    int32_t channel = 0;             // from 0
    std::vector<int32_t> orders;     // the order positions that played it, first first
    std::string command;             // the cell's command as a tracker shows it ("E5A", "volume column 62")
};

enum class CheckKind : uint8_t {
    kDifference,  // the player does something other than FT2
    kIgnored,     // the player does nothing with it
};

struct CheckFinding {
    CheckKind kind;
    std::string what;                // the command, and what the player does with it
    std::vector<CheckPlace> places;  // in the order they first played
};

struct CheckLength {
    int64_t frames = 0;      // of one pass, at the rate checked
    int64_t rows = 0;        // rows started in one pass
    bool repeats = false;    // false: no repeat within the bound (a pattern loop that never ends)
    RowStart repeatsAt{};    // where the song goes on after the pass
    enum class Back : uint8_t {
        kRestart,  // the last order ran to its end: on at the restart position
        kJump,     // a Bxx or Dxx
        kLoop,     // an E6x pattern loop
    };
    Back back = Back::kRestart;  // what sent it there
    bool markReached = false;
    RowStart atMark{};       // the row playing at the mark, when the pass reaches it
};

struct SongCheck {
    std::vector<CheckFinding> findings;  // in the order they first played
    CheckLength length;
};

inline constexpr double kCheckBoundSeconds = 7200.0;

// Plays the loaded `song` from its start at `rate` until it repeats a row
// (or for kCheckBoundSeconds), noting the row playing `markSeconds` in. The
// voices are reset afterwards; no song may be playing meanwhile.
SongCheck checkSong(const Song& song, int32_t rate, double markSeconds);
