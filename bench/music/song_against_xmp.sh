#!/bin/sh
# vorn song against libxmp's own player writing the same WAV (16-bit stereo,
# 44100 Hz, one pass through the song): peak memory and whole-process CPU
# time, measured in the same run, with the ratios.
# usage: bench/music/song_against_xmp.sh VORN [SONG.xm]
set -e
vorn=$1
song=${2:-$(dirname "$0")/../../../shared/xm-corpus/songs/theday.xm}
if ! command -v xmp >/dev/null; then
  echo "xmp not installed (Debian package xmp): no comparison"
  exit 0
fi
if [ ! -f "$song" ]; then
  echo "no $song: no comparison"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measure() {  # name, command...: the best CPU time of five runs, and its peak RSS
  name=$1
  shift
  for run in 1 2 3 4 5; do
    /usr/bin/time -f '%U %S %M' -o "$work/time-$name.$run" "$@" >/dev/null 2>&1
  done
  awk '{print $1 + $2, $3}' "$work/time-$name".* | sort -n | head -1 >"$work/$name"
}
measure vorn "$vorn" song "$work/vorn.wav" --xm "$song"
measure xmp xmp --quiet --norc --nocmd -o "$work/xmp.wav" "$song"
length=$(( ($(stat -c %s "$work/vorn.wav") - 44) / 4 ))
read -r vornCpu vornRss <"$work/vorn"
read -r xmpCpu xmpRss <"$work/xmp"
awk -v n="$(basename "$song")" -v len="$length" -v vc="$vornCpu" -v vr="$vornRss" -v xc="$xmpCpu" -v xr="$xmpRss" \
    -v xlen="$(( ($(stat -c %s "$work/xmp.wav") - 44) / 4 ))" 'BEGIN {
  printf "%s: vorn song %.1f s of sound, xmp %.1f s\n", n, len / 44100, xlen / 44100
  printf "  vorn song: %6.2f s CPU, peak RSS %5.1f MB\n", vc, vr / 1024
  printf "  xmp:       %6.2f s CPU, peak RSS %5.1f MB\n", xc, xr / 1024
  printf "  xmp CPU / vorn song CPU: %.2f (goal at least 2); vorn song peak RSS: %.1f MB (goal under 16)\n",
         xc / vc, vr / 1024 }'
