#pragma once

#include "tools/compose/xm_module.h"

// The example song of examples/: the intro song's instruments and pattern
// writer in another mood, bright and quick, in D major: four channels, seven
// patterns of 64 rows in nine order positions, speed 4 at 180 BPM (32 s).
// tools/compose/README.md shows its layout.
XmModule composeExampleSong();
