#!/bin/sh
# cmake/target-libc.sh with the target's libc6 given, as where there is no
# archive to download from: a .deb of it unpacked, a folder of it used as it
# is, and a .deb of another package or architecture, or a folder without
# the control files, refused, saying how to give it. The libc6 here is a
# stand-in of a control file and a symbols file.
# Usage: target-libc-given.sh SCRIPT DIR
set -eu
script=$1 dir=$2
fail() { echo "$*" >&2; exit 1; }
rm -rf "$dir"

# stand_in NAME PACKAGE ARCHITECTURE: a .deb of that package in $dir/NAME.deb.
stand_in() {
  mkdir -p "$dir/$1/DEBIAN"
  printf 'Package: %s\nVersion: 2.36-9\nArchitecture: %s\nMaintainer: x <x@example.org>\nDescription: stand-in\n' \
    "$2" "$3" >"$dir/$1/DEBIAN/control"
  echo "libc.so.6 libc6 #MINVER#" >"$dir/$1/DEBIAN/symbols"
  dpkg-deb -Zgzip -b "$dir/$1" "$dir/$1.deb" >/dev/null
}
stand_in libc6 libc6 armhf
stand_in other libc6 arm64
stand_in libc-bin libc-bin armhf

sh "$script" armhf "$dir/from-deb" "$dir/libc6.deb" || fail "the .deb of libc6:armhf was refused"
[ -f "$dir/from-deb/DEBIAN/symbols" ] || fail "the .deb was not unpacked with its control files"
echo "given as a .deb: unpacked with its control files"

sh "$script" armhf "$dir/from-folder" "$dir/libc6" || fail "the folder of libc6:armhf was refused"
cmp "$dir/libc6/DEBIAN/symbols" "$dir/from-folder/DEBIAN/symbols" || fail "the folder is not what was given"
echo "given as a folder: used as it is"

for given in other.deb libc-bin.deb nothing.deb nothing; do
  status=0
  sh "$script" armhf "$dir/refused" "$dir/$given" >"$dir/log" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "$given was taken for libc6:armhf"
  grep -q -- "-DREVLIST_TARGET_LIBC6=PATH" "$dir/log" || { cat "$dir/log"; fail "refusing $given, it did not say how to give libc6"; }
  echo "refused $given: $(head -n 1 "$dir/log")"
done
rm -rf "$dir"
