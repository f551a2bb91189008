/*
 * Plays a song tick by tick through the shared playback, without mixing, and after each row's
 * first tick looks at that row's cells to note where the player parts from the reference tracker
 * and which commands it leaves out, along with how long one pass lasts. checkSong drives the loop:
 * PassWatch decides before each tick whether the pass has ended, the tick handler runs, and
 * RowInspector reads the cells at playback.readPattern and readRow together with the channel state
 * the tick just left. Findings groups what is found by its text and then by pattern, row and
 * channel, adding each order position that reached the cell. RowInspector holds one ended pattern
 * loop across rows, so it can report it only once the pattern later runs off its end.
 */
#include "music/song_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "music/channel.h"
#include "music/effects.h"
#include "music/mixer.h"
#include "music/output.h"
#include "music/sequencer.h"

namespace {

// Numbers 0..9 give digits and 10..35 give A..Z: 14 gives 'E' and 35 gives 'Z'. Anything higher
// gives '?'.
char effectLetter(uint8_t effect) {
    if (effect < 10) return char('0' + effect);
    if (effect < 36) return char('A' + effect - 10);
    return '?';
}

// For a letter effect this is the letter and two hex digits: effect 14 with parameter 0x5A gives
// "E5A". Numbers past Z are spelled out, and 24 bytes hold either form, since "effect 255, FF"
// takes 14.
std::string effectText(const PatternCell& cell) {
    char text[24];
    if (cell.effect < 36)
        std::snprintf(text, sizeof text, "%c%02X", effectLetter(cell.effect), cell.parameter);
    else
        std::snprintf(text, sizeof text, "effect %u, %02X", cell.effect, cell.parameter);
    return text;
}

// For the byte 0x62 this gives "volume column 62".
std::string volumeText(uint8_t volume) {
    char text[24];
    std::snprintf(text, sizeof text, "volume column %02X", volume);
    return text;
}

// ---- What the player does differently from FT2 with one cell. ----

const char* const kGlobalVolume =
    "Gxx/Hxx global volume: reaches another channel's voice only when that channel's volume is next set "
    "(a note, a volume command, an envelope or fadeout step); FT2 applies it to every channel at once";
// Each text here is both what a finding says and its key in Findings, so every cell that triggers
// the same text gathers under one finding.
const char* const kVolumeColumnSlide =
    "volume-column volume slide (6x/7x): slides on the first tick too, one step more per row than FT2";
const char* const kVolumeColumnPanSlide =
    "volume-column pan slide (Dx/Ex): slides on the first tick too, and the pan is not held to 0..255 while it "
    "slides (FT2 slides on the later ticks and stops at the edge)";
const char* const kOffsetWithoutNote =
    "9xx without a note: the offset is kept and the channel's next note starts there, in a later row too; "
    "FT2 only remembers the parameter";
// Reported when the channel still has kUpdateResetPosition set after the row's first tick.
const char* const kOffsetPastEnd =
    "9xx at or past the end of the sample (of its loop, when it loops): the note does not start and the channel's previous sound restarts "
    "from its beginning; FT2 plays nothing";
const char* const kKeyOffAtTick =
    "Kxx with xx above 0: releases the note on the row's first tick; FT2 releases it on tick xx";
const char* const kRetriggerZero = "E90 without a note: does nothing; FT2 restarts the channel's note";
const char* const kFinetune =
    "E5x set finetune: the sample's finetune becomes x (0..15, in 128ths of a semitone) for the rest of the song, "
    "in every channel; FT2 sets (x - 8) x 16 for the row's note only (E58 = no change)";
const char* const kSpeedZero =
    "F00 speed 0: from then on every tick starts a new row; trackers stop the song (FT2) or ignore it";
const char* const kLoudVolume =
    "Cxx above C40: the channel volume becomes xx, louder than full (it may clip); trackers hold it to 64";
const char* const kNoteCutZero = "EC0: does nothing; FT2 cuts the note on the row's first tick";
const char* const kDelayedRowTicks =
    "ECx/EDx in a row that EEx repeats: the ticks count on through the repeats, so the cut or delayed note "
    "happens in the first repeat only; FT2 does it in every repeat";
const char* const kEndToStart =
    "Bxx past the last order, or Dxx on the last order: the song goes on at order 0; FT2 goes on at the restart "
    "position";
// Reported by inspect from the loop kept in endedLoop_, at the E6x cell, only once the pattern is
// seen running off its end.
const char* const kLoopIntoNextPattern =
    "E6x pattern loop ending in a pattern that then runs to its end: the next pattern starts at row 0; "
    "FT2 starts it at the loop's first row";
const char* const kPanningEnvelopePosition =
    "Lxx envelope position: the panning envelope stays where it is; FT2 moves it too (the instrument's volume "
    "envelope has a sustain point)";

// ---- Commands the player leaves out. ----

std::string ignoredEffectName(const PatternCell& cell) {
    // Only commands that effectActs turns down reach here. For E and X commands the name is picked
    // by the parameter's high nibble.
    const uint8_t x = highNibble(cell.parameter);
    if (cell.effect == kExtended) {
        switch (x) {
            case 0x0: return "E0x Amiga filter";
            case 0x3: return "E3x glissando control";
            // For E commands, only E0x and E3x get their own name here, and any other high nibble
            // that reaches this point is named EFx.
            default: return "EFx (no FT2 command; OpenMPT: invert loop)";
        }
    }
    if (cell.effect == kExtraFinePorta) {
        char text[64];
        const char* name = x == 0x5   ? "panbrello waveform (OpenMPT)"
                           : x == 0x6 ? "fine pattern delay (OpenMPT)"
                           : x == 0x9 ? "sound control (OpenMPT)"
                           : x == 0xA ? "high sample offset (OpenMPT)"
                                      : "(not an extra fine command)";
        // For the parameter 0x6A this gives "X6x fine pattern delay (OpenMPT)".
        std::snprintf(text, sizeof text, "X%Xx %s", x, name);
        return text;
    }
    char text[64];
    // In effectLetter's numbering, 34 is 'Y' and 35 is 'Z'.
    if (cell.effect == 34) return "Yxx panbrello (OpenMPT)";
    if (cell.effect == 35) return "Zxx MIDI macro (OpenMPT)";
    if (cell.effect < 36)
        std::snprintf(text, sizeof text, "%cxx (not an XM effect)", effectLetter(cell.effect));
    else
        std::snprintf(text, sizeof text, "effect number %u (beyond Z)", cell.effect);
    return text;
}

// Only nonzero bytes that volumeColumnActs turns down come here. Those below 0x10 are named 01-0F,
// and every other byte is named 51-5F.
std::string ignoredVolumeName(uint8_t volume) {
    return volume < 0x10 ? "volume column 01-0F (not a command)" : "volume column 51-5F (not a command)";
}

// Collects findings by what they say, and each finding's places by cell.
class Findings {
public:
    // index_ gives the finding for the text, or the next slot in findings_ when the text is new.
    // places_ then does the same for the cell within that finding, and the order position is added
    // once per distinct order. For example, a cell played from orders 3 and 7 gives one place with
    // orders {3, 7}, and that place keeps the command text from its first visit.
    void add(CheckKind kind, const std::string& what, const RowStart& at, int32_t pattern, int32_t channel,
             std::string command) {
        auto [entry, isNew] = index_.try_emplace(what, findings_.size());
        if (isNew) findings_.push_back({kind, what, {}});
        CheckFinding& finding = findings_[entry->second];
        auto [place, isNewPlace] = places_.try_emplace({entry->second, pattern, at.row, channel}, finding.places.size());
        if (isNewPlace) finding.places.push_back({pattern, at.row, channel, {}, std::move(command)});
        std::vector<int32_t>& orders = finding.places[place->second].orders;
        if (std::find(orders.begin(), orders.end(), at.order) == orders.end()) orders.push_back(at.order);
    }
    // Hands the findings over by move; checkSong calls it once, after the last row.
    std::vector<CheckFinding> take() { return std::move(findings_); }

private:
    std::vector<CheckFinding> findings_;
    // A finding's text, mapped to its position in findings_.
    std::map<std::string, size_t> index_;
    // Keyed by finding position, pattern, row and channel, giving the cell's position within that
    // finding's places.
    std::map<std::tuple<size_t, int32_t, int32_t, int32_t>, size_t> places_;
};

// A pattern loop that has ended with its first row above 0: FT2 starts the
// next pattern at that row when nothing else leaves the pattern first.
struct EndedLoop {
    // The row start holding the E6x that ended the loop, and the pattern, channel and command text
    // the finding is later filed under.
    RowStart at;
    int32_t pattern;
    int32_t channel;
    std::string command;
};

// Inspects each row once, after its first tick, and keeps at most one ended pattern loop pending
// between rows.
class RowInspector {
public:
    RowInspector(const Song& song, Findings& findings) : song_(song), findings_(findings) {}

    // After the first tick of a row: its cells, and the channels and song as
    // the tick left them. True when a Bxx or Dxx of the row leaves the pattern.
    bool inspect() {
        // The cells come from where the first tick read them, while the order position is the
        // current one.
        const int32_t pattern = playback.readPattern;
        const RowStart at{playback.orderPosition, playback.readRow};
        // A position outside the song's patterns or rows gives no findings and returns false, as
        // though nothing left the pattern.
        if (pattern < 0 || pattern >= int32_t(song_.patterns.size())) return false;
        const Pattern& cells = song_.patterns[size_t(pattern)];
        if (at.row < 0 || at.row >= cells.rows) return false;
        // Cells are stored row by row, so the row's first cell sits at row × channelCount.
        const PatternCell* row = cells.cells.data() + size_t(at.row) * size_t(song_.channelCount);
        bool leavesPattern = false;
        bool jumped = false;
        for (int32_t k = 0; k < song_.channelCount; ++k) {
            const PatternCell& cell = row[k];
            // jumped is passed on before this cell updates it, so a Dxx only sees a Bxx from
            // lower-numbered channels.
            inspectCell(cell, playback.channels[k], at, pattern, k, jumped);
            if (cell.effect == kPositionJump) jumped = true;
            leavesPattern = leavesPattern || cell.effect == kPositionJump || cell.effect == kPatternBreak;
        }
        // A Bxx or Dxx leaves the pattern before it can run off its end, so the pending loop is
        // dropped without being reported.
        if (leavesPattern) endedLoop_.reset();
        // The row ran off the end of its pattern.
        if (playback.nextRow == 0 && playback.nextOrder >= 0 && !leavesPattern && endedLoop_) {
            const EndedLoop& loop = *endedLoop_;
            findings_.add(CheckKind::kDifference, kLoopIntoNextPattern, loop.at, loop.pattern, loop.channel,
                          loop.command);
            endedLoop_.reset();
        }
        return leavesPattern;
    }

private:
    void difference(const char* what, const RowStart& at, int32_t pattern, int32_t channel, std::string command) {
        findings_.add(CheckKind::kDifference, what, at, pattern, channel, std::move(command));
    }

    void inspectCell(const PatternCell& cell, const Channel& channel, const RowStart& at, int32_t pattern,
                     int32_t k, bool jumpedEarlier) {
        // A nonzero volume byte the player does not act on counts as ignored. Otherwise 6x/7x and
        // Dx/Ex with a nonzero amount are differences: 0x62 has high nibble 6 and low nibble 2, so
        // it is reported as a volume slide.
        const uint8_t v = cell.volume;
        if (v != 0 && !volumeColumnActs(v)) {
            findings_.add(CheckKind::kIgnored, ignoredVolumeName(v), at, pattern, k, volumeText(v));
        } else if ((highNibble(v) == 0x6 || highNibble(v) == 0x7) && lowNibble(v) != 0) {
            difference(kVolumeColumnSlide, at, pattern, k, volumeText(v));
        } else if ((highNibble(v) == 0xD || highNibble(v) == 0xE) && lowNibble(v) != 0) {
            difference(kVolumeColumnPanSlide, at, pattern, k, volumeText(v));
        }

        // 000 is an empty effect column, not an arpeggio, so it is skipped before effectActs is
        // asked.
        if (cell.effect == kArpeggio && cell.parameter == 0) return;
        // Ignored commands return here, so none of the checks below ever see them.
        if (!effectActs(cell.effect, cell.parameter)) {
            findings_.add(CheckKind::kIgnored, ignoredEffectName(cell), at, pattern, k, effectText(cell));
            return;
        }
        const uint8_t x = lowNibble(cell.parameter);
        const std::string command = effectText(cell);
        switch (cell.effect) {
            case kSampleOffset:
                // Both 9xx checks read the channel as the row's first tick left it.
                if (!cellHasNote(cell)) difference(kOffsetWithoutNote, at, pattern, k, command);
                if (channel.updateFlags & kUpdateResetPosition) difference(kOffsetPastEnd, at, pattern, k, command);
                break;
            case kSetVolume:
                // Only C41 and above are reported.
                if (cell.parameter > kMaximumVolume) difference(kLoudVolume, at, pattern, k, command);
                break;
            case kSpeedOrBpm:
                if (cell.parameter == 0) difference(kSpeedZero, at, pattern, k, command);
                break;
            case kPositionJump:
                // This is only reported when restartPosition is nonzero; with restart 0, both
                // rules land on order 0.
                if (cell.parameter >= song_.songLength && song_.restartPosition != 0)
                    difference(kEndToStart, at, pattern, k, command);
                break;
            case kPatternBreak:
                // This is a Dxx on the last order that no Bxx to its left redirected, again only
                // reported with a nonzero restart position.
                if (!jumpedEarlier && playback.orderPosition + 1 >= song_.songLength && song_.restartPosition != 0)
                    difference(kEndToStart, at, pattern, k, command);
                break;
            case kSetGlobalVolume:
            case kGlobalVolumeSlide:
                // Every G and H command is reported, whatever its parameter.
                difference(kGlobalVolume, at, pattern, k, command);
                break;
            case kKeyOff:
                if (cell.parameter != 0) difference(kKeyOffAtTick, at, pattern, k, command);
                break;
            case kEnvelopePosition: {
                // The instrument comes from lookUpSound for the channel's current sound. The
                // finding needs both the volume sustain bit and the panning envelope turned on.
                const Instrument& instrument = *lookUpSound(song_, playback.finetunes, channel).instrument;
                if ((instrument.volumeEnvelope.type & kEnvelopeSustain) &&
                    (instrument.panningEnvelope.type & kEnvelopeOn))
                    difference(kPanningEnvelopePosition, at, pattern, k, command);
                break;
            }
            case kExtended:
                switch (highNibble(cell.parameter)) {
                    case 0x5: difference(kFinetune, at, pattern, k, command); break;
                    case 0x6:
                        // After the tick, a count of 0 with x above 0 means this E6x has just
                        // finished its loop. Loops whose first row is 0 are not kept, and a later
                        // ended loop replaces the earlier one.
                        if (x != 0 && channel.patternLoop.count == 0 && channel.patternLoop.row > 0)
                            endedLoop_ = EndedLoop{at, pattern, k, command};
                        break;
                    case 0x9:
                        if (x == 0 && !cellHasNote(cell)) difference(kRetriggerZero, at, pattern, k, command);
                        break;
                    case 0xC:
                    case 0xD:
                        // Only EC0 is reported here; ED0 is not.
                        if (x == 0 && highNibble(cell.parameter) == 0xC) difference(kNoteCutZero, at, pattern, k, command);
                        // A pattern delay left by the tick means EEx repeats this row.
                        if (x != 0 && playback.patternDelay > 0) difference(kDelayedRowTicks, at, pattern, k, command);
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }

    const Song& song_;
    Findings& findings_;
    // Survives from row to row until inspect reports it or a Bxx or Dxx clears it.
    std::optional<EndedLoop> endedLoop_;
};

}  // namespace

SongCheck checkSong(const Song& song, int32_t rate, double markSeconds) {
    SongCheck check;
    Findings findings;
    RowInspector inspector(song, findings);
    // Sets the rate first, so samplesPerTick counts frames at `rate` once resetPlayback starts the
    // song from its beginning.
    configureOutput(rate);
    resetPlayback(song);
    PassWatch pass;
    bool lastRowLeftPattern = false;
    // At 44100 Hz the bound is 7200 × 44100 = 317,520,000 frames.
    const auto bound = int64_t(kCheckBoundSeconds * rate);
    // The mark is rounded to the nearest frame. A negative mark is never reached.
    const auto mark = int64_t(std::llround(markSeconds * rate));
    CheckLength& length = check.length;
    while (length.frames < bound) {
        // The check runs before the tick, so neither the frames nor the rows of the repeating row
        // are counted.
        if (pass.endsPass(song, playback)) {
            length.repeats = true;
            length.repeatsAt = nextRowStart(playback);
            const bool ranOffTheEnd = playback.nextRow == 0 && playback.nextOrder == song.restartPosition &&
                                      playback.orderPosition == song.songLength - 1;
            // A Bxx or Dxx in the pass's last row wins, then the last order running into the
            // restart position, and anything else is taken as a pattern loop.
            length.back = lastRowLeftPattern ? CheckLength::Back::kJump
                          : ranOffTheEnd     ? CheckLength::Back::kRestart
                                             : CheckLength::Back::kLoop;
            break;
        }
        // tick is read before the handler runs, because the handler advances it.
        const bool rowStart = playback.tick == 0;
        playback.tickHandler(song, playback);
        if (rowStart) {
            length.rows += 1;
            // Inspected after the tick, so the channel flags, pattern loop counts and pattern
            // delay reflect this row's commands.
            lastRowLeftPattern = inspector.inspect();
        }
        const int64_t before = length.frames;
        // samplesPerTick is read after the tick, so a BPM set on a row's first tick already counts
        // for that tick: 882 frames at 44100 Hz and BPM 125.
        length.frames += playback.samplesPerTick;
        // The mark lies in the tick covering [before, frames). A mark of 0 is reached in the very
        // first tick, since 0 ≤ 0 < 882.
        if (before <= mark && mark < length.frames) {
            length.markReached = true;
            length.atMark = {playback.orderPosition, playback.readRow};
        }
    }
    // Nothing may go on pointing into the song.
    resetVoices();
    check.findings = findings.take();
    return check;
}
