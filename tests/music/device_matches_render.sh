#!/bin/bash
# What the audio device plays equals the offline render: plays FILE.xm for
# SECONDS through SDL's disk audio driver (real-time pace) and compares the
# bytes with `vorn song` over the same frames. SDL writes silence while the
# device is still paused before playback starts; that lead-in is skipped.
# usage: device_matches_render.sh VORN FILE.xm [SECONDS]
set -euo pipefail
vorn=$1 xm=$2 seconds=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" "$vorn" play "$xm" --seconds "$seconds" > /dev/null
"$vorn" song "$work/render.wav" --xm "$xm" --seconds $((seconds + 4)) > /dev/null
python3 - "$work/device.raw" "$work/render.wav" <<'PY'
import sys
device = open(sys.argv[1], 'rb').read()
render = open(sys.argv[2], 'rb').read()[44:]
lead = 0
while lead < len(device) and device[lead] == 0:
    lead += 1
lead -= lead % 4096  # whole silent device buffers only
played = device[lead:]
n = min(len(played), len(render))
if n == 0 or played[:n] != render[:n]:
    first = next((i for i in range(n) if played[i] != render[i]), n)
    print(f"FAIL: device output differs from the render at byte {first} of {n}")
    sys.exit(1)
print(f"ok: {n // 4} frames identical ({lead // 4} frames of lead-in silence skipped)")
PY
