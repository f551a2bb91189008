#pragma once

#include "tools/compose/xm_module.h"

// The intro's song: four channels (drums, bass, harmony, melody), ten
// patterns of 64 rows in twelve order positions, speed 4 at 125 BPM, in
// A minor. tools/compose/README.md shows its layout.
XmModule composeSong();
