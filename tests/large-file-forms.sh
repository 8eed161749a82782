#!/bin/sh
# Fails where a 32-bit program imports a function of its C library that
# the library also has in a 64-bit form for file offsets or times (open
# beside open64, fstat64 beside __fstat64_time64, localtime_r beside
# __localtime64_r): the program was built without _FILE_OFFSET_BITS=64 or
# _TIME_BITS=64, which make the headers name the 64-bit forms. The forms
# are the library's own dynamic symbols, not a list of this script's. An
# import that only the C++ runtime linked into the program takes (Debian
# 12's libstdc++ for 32-bit systems is built with 32-bit time) is named, and
# left to the runtime: the OBJECTs, the project's own code, must take none.
# Usage: large-file-forms.sh READELF PROGRAM LIBC OBJECT...
set -eu
readelf=$1 program=$2 libc=$3
shift 3
fail() { echo "$*" >&2; exit 1; }

# symbols FILE defined|undefined: its dynamic symbols, without versions.
symbols() {
  case $2 in *-static) table=-s ;; *) table=--dyn-syms ;; esac
  "$readelf" $table -W "$1" | awk -v want="$2" 'NF >= 8 && $1 ~ /:$/ {
    if ((want ~ /^undefined/) == ($7 == "UND")) { sub(/@.*/, "", $8); print $8 } }' | sort -u
}
exports=$(symbols "$libc" defined)
imports=$(symbols "$program" undefined)
[ -n "$exports" ] || fail "no dynamic symbols in $libc"
[ -n "$imports" ] || fail "no imports in $program"
ours=$(for object in "$@"; do symbols "$object" undefined-static; done | sort -u)
[ -n "$ours" ] || fail "no undefined symbols in the objects $*"

found=0
for name in $imports; do
  for form in "${name}64" "__${name}64" "__${name}_time64" "__${name%_r}64_r"; do
    if printf '%s\n' "$exports" | grep -qx -- "$form"; then
      if printf '%s\n' "$ours" | grep -qx -- "$name"; then
        echo "$program imports $name, which $(basename "$libc") also has as $form" >&2
        found=$((found + 1))
      else
        echo "the C++ runtime linked in imports $name, which $(basename "$libc") also has as $form"
      fi
      break
    fi
  done
done
[ "$found" -eq 0 ] || fail "$found imports without their 64-bit forms (above)"
echo "of the $(echo "$imports" | wc -w) imports of $(basename "$program"), none that its own code takes has a 64-bit form in $(basename "$libc")"
echo "its 64-bit forms:" $(printf '%s\n' $imports | grep -E '64(_r)?$' || true)
