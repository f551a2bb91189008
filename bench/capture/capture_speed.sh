#!/bin/sh
# Capture speed: the whole intro (30 s at 60 fps) captured at 800 x 600 and at
# 1920 x 1080, headless (the offscreen GL driver, Mesa's llvmpipe), in video
# seconds per wall-clock second; the capture's own summary splits the time
# into drawing, read-back, mixing and waiting on the main thread, and
# encoding on the encoder's thread. The load average is printed beside each
# figure: the machine's other work slows the capture as much as its own.
# usage: bench/capture/capture_speed.sh VORN [SIZES...]
set -e
vorn=$1
shift
[ $# -gt 0 ] || set -- 800x600 1920x1080
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in "$@"; do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  env -u DISPLAY LIBGL_ALWAYS_SOFTWARE=1 /usr/bin/time -f '%e %U %S' -o "$work/time" \
      "$vorn" capture "$work/capture.mp4" --size "$size" 2>/dev/null >"$work/out"
  read -r wall user sys <"$work/time"
  echo "$size, 60 fps, 30 s (load average before: $load):"
  sed -n 's/^captured in/  captured in/p' "$work/out"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v b="$(stat -c %s "$work/capture.mp4")" 'BEGIN {
    printf "  whole process: %.1f s wall, %.1f s CPU (%.2f cores busy), %.2f s of video per second, file %.1f MB\n",
           w, u + s, (u + s) / w, 30 / w, b / 1e6 }'
done
