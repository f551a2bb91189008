#!/bin/sh
# A build that embeds another song plays it: configures and builds the intro
# with -DVORN_SONG=examples/song.xm into FOLDER (default build-example-song),
# runs it as a person does (the audio case of intro_e2e.py, under Xvfb when
# there is no display) and compares what the device played with
# `vorn song --xm examples/song.xm`, frame for frame. The objects are those of
# the desktop build; with ccache (CMAKE_CXX_COMPILER_LAUNCHER=ccache in the
# environment) only the embedded song is compiled again.
# usage: tests/e2e/example_song_build.sh [FOLDER]
set -eu
cd "$(dirname "$0")/../.."
folder=${1:-build-example-song}
cmake --preset default -B "$folder" -DVORN_SONG=examples/song.xm -DVORN_TESTS=OFF -DVORN_BENCH=OFF >/dev/null
cmake --build "$folder" -j2 --target vorn-intro vorn
exec scripts/with-display python3 tests/e2e/intro_e2e.py "$folder/app/vorn-intro" audio "$folder/tools/vorn" \
  examples/song.xm
