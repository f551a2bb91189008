#pragma once

#include "music/song.h"
#include "music/song_stream.h"

// Reads a whole module from `stream` into the zeroed `song`. False on a file
// that is not an XM module or breaks the player's limits, with the reason in
// lastLoadError().
bool parseSong(Song& song, SongStream& stream);
