#!/bin/bash
# vorn song check from the command line: its exit status (0 taken, 1 refused
# or unreadable, 2 wrong command line), the report's first lines on the song
# the program holds, and `vorn song` still rendering into a file named check.
# usage: song_check_cli.sh VORN SONG.xm CORPUS_DIR
set -uo pipefail
vorn=$(realpath "$1") song=$2 corpus=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect STATUS TEXT COMMAND...: the status, and TEXT in stdout or stderr.
expect() {
    local status=$1 text=$2
    shift 2
    "$@" > "$work/out" 2>&1
    local got=$?
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" "$work/out"; then
        echo "FAIL: '$*' exited $got (wanted $status) and printed:"
        cat "$work/out"
        echo "(wanted a line with: $text)"
        failed=1
    fi
}

expect 0 "vorn song ./check" "$vorn" song check --help
expect 0 "vorn song check FILE.xm" "$vorn" song --help
expect 2 "no XM file given" "$vorn" song check
expect 2 "unexpected argument '--bogus'" "$vorn" song check "$song" --bogus
expect 2 "unexpected argument 'other.xm'" "$vorn" song check "$song" other.xm
expect 1 "cannot open" "$vorn" song check "$work/missing.xm"
expect 1 "pattern 0: its data" "$vorn" song check "$corpus/malformed/load_xm_invalid_pattern_length.xm"
expect 1 "not an XM module" "$vorn" song check "$0"
expect 0 "length: 1:00.912 (60.912 s), 752 rows; then it goes back to order 0 (pattern 0) row 0 (the restart position)" \
    "$vorn" song check "$song"
expect 0 "volume-column volume slide (6x/7x)" "$vorn" song check "$song"
expect 0 "ignored by the player: 0 places" "$vorn" song check "$song"

# A render into a file named check, written so that it is not the command.
(cd "$work" && "$vorn" song ./check --seconds 0.1 > /dev/null) && [ -s "$work/check" ] ||
    { echo "FAIL: vorn song ./check wrote no file"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
