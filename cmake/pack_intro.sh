#!/bin/sh
# Packs an executable the way size-limited intros on Linux ship: a two-line
# shell header followed by an xz or lzma stream of the program. Run, the
# header unpacks the program into the first temporary folder that allows
# running programs, opens it, removes it and executes it from the open file,
# so the arguments, the exit status and signals reach the program itself and
# nothing is left behind, however the run ends.
#
# With our packer (tools/pack) given, its output is what ships unless the xz
# one is smaller: xz stays as the fallback.
#
# usage: pack_intro.sh EXECUTABLE PACKED [VORN_PACK STUB_CODE SOURCES]
#                                               write PACKED, the smallest of
#                                               the candidate settings (and
#                                               of our packer's output;
#                                               SOURCES: the digest of the
#                                               packer sources of the stub)
#        pack_intro.sh --table EXECUTABLE       print the packed size of each
#                                               candidate setting
set -e

# Both container formats carry their own settings, so one header decodes
# every candidate (`xz -d` tells .xz from .lzma by itself). On the intro the
# x86 branch filter (call targets made absolute, so that they repeat) gains
# about 4 % and wins over the .lzma format's smaller container; the literal
# context bits, the position bits and the match finder move the size by a few
# tenths of a percent, in no fixed order as the program changes, so the
# packer keeps the smallest of those (see --table).
candidates() {
  for lc in 1 2 3; do
    for pb in 0 1; do
      for mf in bt2 bt3 bt4; do
        echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=$lc,lp=0,pb=$pb,nice=273,mf=$mf"
      done
    done
  done
}

# Every setting measured: presets, both formats, with and without the branch
# filter, and the lc/lp/pb/nice/match-finder variations.
all_candidates() {
  for preset in 6 9 9e; do
    echo "--format=xz --check=none -$preset"
    echo "--format=lzma -$preset"
    echo "--format=xz --check=none --x86 --lzma2=preset=$preset"
  done
  for lc in 0 1 2 3 4; do
    for lp in 0 1 2; do
      [ $((lc + lp)) -le 4 ] || continue
      for pb in 0 1 2; do
        echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=$lc,lp=$lp,pb=$pb,nice=273"
        echo "--format=xz --check=none --lzma2=preset=9e,lc=$lc,lp=$lp,pb=$pb,nice=273"
        echo "--format=lzma --lzma1=preset=9e,lc=$lc,lp=$lp,pb=$pb,nice=273"
      done
    done
  done
  for nice in 32 64 128 192; do
    echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=3,lp=0,pb=0,nice=$nice"
  done
  for mf in hc4 bt2 bt3; do
    echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=3,lp=0,pb=0,nice=273,mf=$mf"
  done
  for dict in 64KiB 128KiB 1MiB; do
    echo "--format=xz --check=none --x86 --lzma2=preset=9e,lc=3,lp=0,pb=0,nice=273,dict=$dict"
  done
}

header() {
  # Empty files run (as empty scripts) wherever running files is allowed, so
  # an empty temporary file tells whether its folder is mounted noexec.
  cat <<'EOF'
#!/bin/sh
command -v xz >/dev/null||{ echo "$0: needs xz (Debian: apt-get install xz-utils)">&2;exit 1;};for d in "${TMPDIR:-/tmp}" "$XDG_RUNTIME_DIR" /dev/shm;do [ -n "$d" ]&&f=$(mktemp "$d/vorn.XXXXXX" 2>/dev/null)||continue;chmod +x "$f";if "$f" 2>/dev/null&&tail -n+3 "$0"|xz -dc>"$f";then exec 3<"$f";rm -f "$f";exec /proc/self/fd/3 "$@";fi;rm -f "$f";done;echo "$0: cannot unpack into a temporary folder that allows running programs (tried \$TMPDIR or /tmp, \$XDG_RUNTIME_DIR, /dev/shm: missing, full or mounted noexec)">&2;exit 1
EOF
}

# Prints "BYTES SETTINGS" for each setting read, smallest first.
measure() {
  while read -r settings; do
    # shellcheck disable=SC2086
    printf '%8s  %s\n' "$(xz $settings -c "$1" | wc -c)" "$settings"
  done | sort -n -s
}

if [ "$1" = "--table" ]; then
  printf '%8s  %s\n' "bytes" "settings"
  all_candidates | measure "$2"
  exit 0
fi

# The section headers and their names serve tools, not the loader: a 64-bit
# ELF file is cut where its last loaded segment ends and its header no longer
# points at them. Other files are packed as they are.
trim() {
  cp "$1" "$2"
  [ "$(head -c 5 "$1" | od -An -c | tr -d ' ')" = '177ELF002' ] || return 0
  end=0
  for segment in $(readelf -lW "$1" | awk '$1 == "LOAD" { print $2 "+" $5 }'); do
    segment_end=$((${segment%+*} + ${segment#*+}))
    [ "$segment_end" -gt "$end" ] && end=$segment_end
  done
  head -c "$end" "$1" >"$2"
  # e_shoff (8 bytes at 40), then e_shnum and e_shstrndx (2 + 2 at 60).
  printf '\0\0\0\0\0\0\0\0' | dd of="$2" bs=1 seek=40 conv=notrunc 2>/dev/null
  printf '\0\0\0\0' | dd of="$2" bs=1 seek=60 conv=notrunc 2>/dev/null
}

exe=$1
out=$2
tmp=$(mktemp "$out.XXXXXX")
program=$(mktemp "$out.XXXXXX")
ours=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp" "$program" "$ours"' EXIT
trim "$exe" "$program"
best=$(candidates | measure "$program" | head -n 1 | sed 's/^ *[0-9]*  //')
header >"$tmp"
# shellcheck disable=SC2086
xz $best -c "$program" >>"$tmp"
chmod 755 "$tmp"
echo "xz: $(wc -c <"$tmp") bytes ($best)"
if [ -n "$3" ]; then
  "$3" linux "$4" "$program" "$ours" ${5:+"$5"}
  if [ "$(wc -c <"$ours")" -le "$(wc -c <"$tmp")" ]; then
    chmod 755 "$ours"
    mv "$ours" "$tmp"
    best="vorn-pack"
  fi
fi
mv "$tmp" "$out"
echo "packed $(wc -c <"$exe") bytes ($(wc -c <"$program") without section headers) into $(wc -c <"$out") ($best)"
