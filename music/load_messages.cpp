/*
 * Turns a LoadNote into its sentence by using the message's enum value as an index into kTexts and
 * filling that format with snprintf. The table's order must match LoadMessage's enumerators one
 * for one, failures first and then repairs.
 */
#include "music/load_messages.h"

#include <cstdio>

namespace {

// By LoadMessage; every number is printed as %lld.
constexpr const char* kTexts[] = {
    "no file hooks are registered",
    "cannot be opened",
    "not an XM module (it does not begin with \"Extended Module: \")",
    "song length is 0: there is no order to play",
    "song length %lld is above 256",
    "%lld channels (32 at most)",
    "%lld patterns (256 at most)",
    "%lld instruments (128 at most)",
    "default BPM %lld is outside 1 to 255",
    "header size %lld runs past the end of the file",
    "pattern %lld: the file ends inside its header",
    "pattern %lld: header length %lld is below 9",
    "pattern %lld: %lld rows (1 to 256 allowed)",
    "pattern %lld: its data (%lld bytes at offset %lld) runs past the end of the file",
    "instrument %lld: header size %lld is below 29",
    "instrument %lld: %lld samples (16 at most)",
    "instrument %lld: %lld volume envelope points (12 at most)",
    "instrument %lld: %lld panning envelope points (12 at most)",
    "instrument %lld, sample %lld: %lld bytes is too long",
    "restart position %lld is not below the song length %lld: the song restarts at order 0",
    "pattern %lld: its data ends in row %lld of %lld: the rest of the pattern is empty",
    "the orders name patterns the file does not hold (%s): each plays as 64 empty rows",
    "instrument %lld, sample %lld: the file ends inside its data: %lld of its %lld frames are there",
    "instrument %lld, sample %lld: its loop runs past the end of the sample: it ends there",
    "the file ends inside instrument %lld of %lld: it and the ones after it have no samples",
};

}  // namespace

std::string loadMessageText(const LoadNote& note, const std::string& patternList) {
    // snprintf stops at 255 characters plus the terminator, so a long sentence or pattern list is
    // cut short rather than written past the buffer.
    char text[256];
    const char* format = kTexts[static_cast<size_t>(note.message)];
    if (note.message == LoadMessage::kMissingPattern) {
        // This format has a single %s and takes the caller's list in place of the numbers.
        std::snprintf(text, sizeof text, format, patternList.c_str());
    } else {
        // All four values are always passed as long long, and printf ignores the unused ones. For
        // example, kPatternRows with values {3, 300, 0, 0} prints "pattern 3: 300 rows (1 to 256
        // allowed)".
        std::snprintf(text, sizeof text, format, static_cast<long long>(note.values[0]),
                      static_cast<long long>(note.values[1]), static_cast<long long>(note.values[2]),
                      static_cast<long long>(note.values[3]));
    }
    return text;
}
