#!/bin/sh
# The intro built for size looks its libraries' functions up by name before
# main: a library that lacks one must end it at once with one line naming the
# function and status 1, not crash later at the first call. A copy of the C
# maths library stands in for SDL, found first through LD_LIBRARY_PATH.
#
# usage: missing_import.sh PACKED_INTRO
intro=$1
stand_in=$(ldconfig -p | awk '$1 == "libm.so.6" && /x86-64/ { print $NF; exit }')
[ -n "$stand_in" ] || { echo "no x86-64 libm.so.6 to stand in for SDL"; exit 1; }
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cp "$stand_in" "$dir/libSDL2-2.0.so.0" || exit 1

output=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$dir" timeout 20 "$intro" </dev/null 2>&1)
status=$?
printf '%s\n' "$output"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1"; exit 1; }
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line"; exit 1; }
case $output in
  "vorn-intro: $dir/libSDL2-2.0.so.0: undefined symbol: SDL_"*) echo "ok" ;;
  *) echo "FAIL: the line does not name the missing SDL function"; exit 1 ;;
esac
