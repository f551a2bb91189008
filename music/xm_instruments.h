#pragma once

#include "music/song.h"

class XmReader;

// Reads song.instrumentCount instruments with their samples from the
// reader's position. A file that ends inside an instrument's headers leaves
// that instrument and the ones after it empty; a sample cut short by the end
// of the file keeps the frames present. False, with the reason in the
// reader, on an instrument the player cannot hold.
bool readInstruments(Song& song, XmReader& in);
