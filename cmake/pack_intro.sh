#!/bin/sh
# Packs an executable the way size-limited intros on Linux ship: a two-line
# shell header followed by an xz or lzma stream of the program. Run, the
# header unpacks the program into the first temporary folder that allows
# running programs, opens it, removes it and executes it from the open file,
# so the arguments, the exit status and signals reach the program itself and
# nothing is left behind, however the run ends.
#
# usage: pack_intro.sh EXECUTABLE PACKED        write PACKED, the smallest of
#                                               the candidate settings
#        pack_intro.sh --table EXECUTABLE       print the packed size of each
#                                               candidate setting
set -e

# Both container formats carry their own settings, so one header decodes
# every candidate (`xz -d` tells .xz from .lzma by itself). The settings
# below were the best on the intro's executable (see --table): the literal
# context and position bits matter most; the x86 branch filter makes call
# targets absolute, which repeat and compress better.
candidates() {
  for lc in 0 1 2 3 4; do
    for lp in 0 1 2; do
      [ $((lc + lp)) -le 4 ] || continue
      for pb in 0 2; do
        echo "--format=lzma --lzma1=preset=9e,lc=$lc,lp=$lp,pb=$pb,nice=273"
        echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=$lc,lp=$lp,pb=$pb,nice=273"
      done
    done
  done
}

header() {
  # Empty files run (as empty scripts) wherever running files is allowed, so
  # an empty temporary file tells whether its folder is mounted noexec.
  cat <<'EOF'
#!/bin/sh
command -v xz >/dev/null||{ echo "$0: needs xz (Debian: apt-get install xz-utils)">&2;exit 1;};for d in "${TMPDIR:-/tmp}" "$XDG_RUNTIME_DIR" /dev/shm;do [ -n "$d" ]&&f=$(mktemp "$d/vorn.XXXXXX" 2>/dev/null)||continue;chmod +x "$f";if "$f" 2>/dev/null&&tail -n+3 "$0"|xz -dc>"$f";then exec 3<"$f";rm -f "$f";exec /proc/self/fd/3 "$@";fi;rm -f "$f";done;echo "$0: no temporary folder to unpack into that allows running programs (tried \$TMPDIR or /tmp, \$XDG_RUNTIME_DIR, /dev/shm)">&2;exit 1
EOF
}

if [ "$1" = "--table" ]; then
  exe=$2
  printf '%8s  %s\n' "bytes" "settings"
  candidates | while read -r settings; do
    # shellcheck disable=SC2086
    printf '%8s  %s\n' "$(xz $settings -c "$exe" | wc -c)" "$settings"
  done | sort -n -s
  exit 0
fi

exe=$1
out=$2
best=""
best_size=""
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for settings in $(candidates | tr ' ' '@'); do
  settings=$(echo "$settings" | tr '@' ' ')
  # shellcheck disable=SC2086
  size=$(xz $settings -c "$exe" | wc -c)
  if [ -z "$best_size" ] || [ "$size" -lt "$best_size" ]; then
    best=$settings
    best_size=$size
  fi
done
header >"$tmp"
# shellcheck disable=SC2086
xz $best -c "$exe" >>"$tmp"
chmod +x "$tmp"
mv "$tmp" "$out"
trap - EXIT
echo "packed $(wc -c <"$exe") bytes into $(wc -c <"$out") ($best)"
