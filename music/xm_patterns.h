#pragma once

#include <cstdint>
#include <span>

#include "music/song.h"

class XmReader;

// Unpacks one pattern's packed cells into `cells` (row by row). Decoding
// stops at the end of `packed`: a cell cut off there keeps 0 in its missing
// fields, and the cells after it stay empty. Returns how many cells the data
// reached.
size_t decodeCells(std::span<const uint8_t> packed, std::span<PatternCell> cells);

// Reads the file's `patternCount` patterns from the reader's position, then
// gives every further slot up to song.usedPatterns 64 empty rows. False, with
// the reason in the reader, on a pattern the song cannot hold.
bool readPatterns(Song& song, XmReader& in, int32_t patternCount);
