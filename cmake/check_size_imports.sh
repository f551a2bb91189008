#!/bin/sh
# Fails when the intro built for size calls a shared library's function that
# the table of imports (cmake/size_imports.txt) lacks: the linker took it in
# the usual way. What the C library gives is linked as usual, and versioned.
#
# usage: check_size_imports.sh EXECUTABLE IMPORT_LIST
missing=$(nm -D --undefined-only "$1" | awk '$1 == "U" && $2 !~ /@/ { print $2 }' | tr '\n' ' ')
[ -z "$missing" ] && exit 0
echo "$1: calls ${missing}missing from $2" >&2
exit 1
