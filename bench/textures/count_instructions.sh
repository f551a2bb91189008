#!/bin/sh
# Instructions executed by one build of the embedded scene's textures,
# counted by callgrind (performance counters are not available everywhere).
# usage: count_instructions.sh BUILD_DIR
set -e
bench="${1:?usage: count_instructions.sh BUILD_DIR}/bench/textures/texture_build_bench"
out=$(mktemp)
trap 'rm -f "$out"*' EXIT
# The second pattern takes in the row bands run on helper threads.
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*buildSceneTextures*' \
    --toggle-collect='std::thread::_State_impl*_M_run*' \
    "$bench" --iterations 1 >/dev/null 2>&1
total=$(grep '^summary:' "$out"* | awk '{sum += $2} END {print sum}')
echo "texture build (4 textures): $total instructions (callgrind, all threads)"
