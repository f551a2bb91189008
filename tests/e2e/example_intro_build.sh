#!/bin/sh
# The example intro, built from its own scene source and song
# (examples/scene.vorn, examples/song.xm), runs as a person runs it: built
# into FOLDER (default build-example), then, under Xvfb when there is no
# display, answered No and ended by Esc (the window case) and left to play
# while what the device plays is compared with `vorn song --xm
# examples/song.xm`, frame for frame (the audio case). With ccache
# (CMAKE_CXX_COMPILER_LAUNCHER=ccache in the environment, as scripts/check
# sets it when ccache is there) only the embedded scene and song are
# compiled again after the desktop build.
# usage: tests/e2e/example_intro_build.sh [FOLDER]
set -eu
cd "$(dirname "$0")/../.."
folder=${1:-build-example}
# The desktop build's own flags (warnings are errors with CI set, as
# scripts/check builds it), so that ccache has its objects for this one.
werror=""
[ -n "${CI:-}" ] && werror="-DVORN_WERROR=ON"
cmake --preset default -B "$folder" -DVORN_SCENE=examples/scene.vorn -DVORN_SONG=examples/song.xm \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF $werror >/dev/null
cmake --build "$folder" -j2 --target vorn-intro vorn
for case in window audio; do
  scripts/with-display python3 tests/e2e/intro_e2e.py "$folder/app/vorn-intro" $case "$folder/tools/vorn" \
    examples/song.xm
done
