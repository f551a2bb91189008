#pragma once

#include "music/song.h"
#include "music/file_hooks.h"

// Reads a whole module from `file` into the zeroed `song`. False on a file
// that is not an XM module or breaks the player's limits, with the reason in
// lastLoadError().
bool parseSong(Song& song, HookedFile& file);
