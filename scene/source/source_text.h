#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/source/scene_records.h"

// The pieces of a scene source's text that are not its grammar: numbers,
// words, the places in the text, the nearest known name, the error message.

// The shortest decimal that reads back to the same bits ("0.7" for
// 0.699999988); "inf", "-inf", "nan" for 0x7FC00000 and nan(0xBITS) for any
// other NaN; a hexadecimal float should the C library's decimal not read
// back (it always does on a correct one).
std::string formatFloat(FloatBits bits);
// Reads what formatFloat writes, and any decimal or hexadecimal float. False
// for anything else and for a value beyond the float range.
bool parseFloat(std::string_view word, FloatBits& bits);
// A whole number, decimal or 0x hexadecimal, with an optional sign; false
// for anything else or a magnitude beyond 2^40.
bool parseInteger(std::string_view word, int64_t& value);
bool isIdentifier(std::string_view word);
// Two hexadecimal digits.
bool parseHexByte(std::string_view word, uint8_t& value);

// The candidate nearest to `word` by edit distance (letters compared without
// case, a swap of two neighbours counts once), or empty when none is near
// enough to be a likely slip.
std::string nearestName(std::string_view word, std::span<const std::string_view> candidates);

// A place in the source: byte offset, line and column (both from 1; columns
// count characters, not bytes).
struct SourcePlace {
    size_t offset = 0;
    int32_t line = 1;
    int32_t column = 1;
};

// "FILE:LINE:COLUMN: error: MESSAGE", then the line, then a caret under the
// place and tildes under the rest of the `width` characters; three lines,
// the last without a line break.
std::string formatSourceError(std::string_view fileName, std::string_view text, const SourcePlace& place, int32_t width,
                              std::string_view message);

// A word of the source, a brace, or the end.
struct SourceToken {
    enum class Kind : uint8_t { kWord, kOpen, kClose, kEnd };
    Kind kind = Kind::kEnd;
    std::string_view text;
    SourcePlace place;
};

// Splits the source into tokens. Words are runs of characters other than
// white space and braces; '#' and '//' start a comment that runs to the end
// of the line. False, with the place and message, for text that is not
// UTF-8, a control character, or a character outside ASCII in a word.
bool tokenizeSource(std::string_view text, std::vector<SourceToken>& tokens, SourcePlace& errorPlace,
                    std::string& errorMessage);
