#!/bin/sh
# Usage: use_virtual_desktop.sh WINE_RUN PROGRAM.exe DESKTOP WIDTHxHEIGHT
# Wine runs PROGRAM.exe, by its name, in a virtual desktop of that size:
# a display whose mode a program can change, and that Wine then keeps
# changed until someone changes it back.
# Wine's output goes nowhere: services it may start here would otherwise
# inherit CTest's pipe and keep it waiting.
run=$1 program=$2 desktop=$3 size=$4
"$run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop /d "$desktop" /f >/dev/null 2>&1 &&
  "$run" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v "$desktop" /d "$size" /f >/dev/null 2>&1 || {
  echo "use_virtual_desktop: cannot set Wine's virtual desktop for $program" >&2
  exit 1
}
echo "$program runs in the Wine desktop $desktop ($size)"
