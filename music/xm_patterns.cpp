/*
 * Unpacks XM pattern data into the song's cell grids. readPatterns walks the file's patterns in
 * order. For each, it checks the header's rows and the packed size against the file, sizes a rows
 * × channels grid and fills it through decodeCells. It then gives every pattern number that the
 * orders can reach, but the file lacks, an empty grid, so every played order indexes a pattern
 * that has cells.
 */
#include "music/xm_patterns.h"

#include <algorithm>
#include <vector>

#include "music/xm_reader.h"

namespace {

// In the file, note 97 is key off; it is mapped to the player's kNoteKeyOff, and notes 1..96 pass
// through unchanged.
constexpr uint8_t kFileKeyOff = 97;
// 4-byte header length, 1-byte packing type, 2-byte row count, 2-byte packed size.
constexpr int64_t kPatternHeaderFields = 9;  // length, packing type, rows, packed size

// Byte cursor over the packed data: past its end every byte reads as 0.
struct PackedCursor {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    bool done() const { return at >= bytes.size(); }
    // Reading 0 past the end is what leaves the fields of a cut-off cell at 0.
    uint8_t next() { return done() ? 0 : bytes[at++]; }
};

}  // namespace

size_t decodeCells(std::span<const uint8_t> packed, std::span<PatternCell> cells) {
    PackedCursor in{packed};
    size_t reached = 0;
    for (PatternCell& cell : cells) {
        if (in.done()) break;
        // Counts each cell whose first byte lies inside the data, including a cell cut off
        // partway.
        reached += 1;
        uint8_t b = in.next();
        // With the high bit set, the low five bits say which fields follow: 0x83 brings a note and
        // an instrument byte, and the other fields keep the 0 of the fresh grid.
        if (b & 0x80) {
            if (b & 1) cell.note = in.next();
            if (b & 2) cell.instrument = in.next();
            if (b & 4) cell.volume = in.next();
            if (b & 8) cell.effect = in.next();
            if (b & 16) cell.parameter = in.next();
        } else {
            // Without the high bit, the byte is itself the note and all four other fields follow.
            cell.note = b;
            cell.instrument = in.next();
            cell.volume = in.next();
            cell.effect = in.next();
            cell.parameter = in.next();
        }
        // Notes above key off would index past the 96-entry keymap.
        if (cell.note == kFileKeyOff)
            cell.note = kNoteKeyOff;
        else if (cell.note > kFileKeyOff)
            cell.note = 0;
        // An out-of-range instrument becomes 0, so it cannot index past the instrument table.
        if (cell.instrument > kMaxInstrumentNumber) cell.instrument = 0;
    }
    return reached;
}

bool readPatterns(Song& song, XmReader& in, int32_t patternCount) {
    song.patterns = std::vector<Pattern>(static_cast<size_t>(song.patternSlots));
    for (int32_t p = 0; p < patternCount; ++p) {
        int64_t start = in.tell();
        // The nine fixed header bytes must lie inside the file before any of them are read.
        if (!in.fits(start, kPatternHeaderFields))
            return in.fail(LoadMessage::kPatternHeaderCut, p);
        uint32_t headerLength = in.u32();
        in.u8();  // packing type: always 0
        uint16_t rows = in.u16();
        uint16_t packedSize = in.u16();
        if (headerLength < kPatternHeaderFields)
            return in.fail(LoadMessage::kPatternHeaderLength, p, headerLength);
        if (rows == 0 || rows > kMaxPatternRows)
            return in.fail(LoadMessage::kPatternRows, p, rows);
        // Writers differ in the header length (9 is usual): the data starts
        // after the length the header gives.
        int64_t dataStart = start + headerLength;
        // All packed bytes must lie in the file; otherwise the whole load fails instead of being
        // repaired.
        if (!in.fits(dataStart, packedSize))
            return in.fail(LoadMessage::kPatternDataPastEnd, p, packedSize, dataStart);

        Pattern& pattern = song.patterns[static_cast<size_t>(p)];
        pattern.rows = rows;
        pattern.cells = std::vector<PatternCell>(static_cast<size_t>(rows) * static_cast<size_t>(song.channelCount));
        if (packedSize != 0) {
            std::vector<uint8_t> packed(packedSize);
            in.seek(dataStart);
            in.bytes(packed.data(), packedSize);
            const size_t reached = decodeCells(packed, pattern.cells);
            // The reached cell count is turned into rows: with 4 channels and 10 cells reached,
            // row 2 is reported. The channel test keeps the division off zero.
            if (reached < pattern.cells.size() && song.channelCount > 0)
                in.repair(LoadMessage::kPatternDataEnds, p, int64_t(reached / size_t(song.channelCount)), rows);
        }
        // The next pattern starts after the packed size the header states, however many bytes the
        // decoding used.
        in.seek(dataStart + packedSize);
    }
    // Each referenced slot past the file's patterns is noted at most once, thanks to the break.
    // Slots below usedPatterns that no played order names still get empty rows.
    for (int32_t p = patternCount; p < song.usedPatterns; ++p) {
        for (int32_t k = 0; k < song.songLength; ++k) {
            if (song.orderTable[static_cast<size_t>(k)] == p) {
                in.repair(LoadMessage::kMissingPattern, p);
                break;
            }
        }
        Pattern& pattern = song.patterns[static_cast<size_t>(p)];
        pattern.rows = kEmptyPatternRows;
        pattern.cells = std::vector<PatternCell>(static_cast<size_t>(kEmptyPatternRows) * static_cast<size_t>(song.channelCount));
    }
    return true;
}
