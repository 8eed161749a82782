#!/bin/sh
# Fails unless the revlist.exe of an unpacked zip carries the version that a
# user reads off the zip: its name (revlist-VERSION-win64.zip, beside
# UNPACKED), its folder's and its README.txt's first line, which must agree.
# That version is the image's (its first two numbers), and the version
# resource's as GetFileVersionInfo reads it (FileVersion and ProductVersion
# VERSION, the fixed version VERSION with zeros to four numbers), which has
# each further NAME=VALUE too.
# Usage: exe-version.sh OBJDUMP WINE LAUNCHER UNPACKED NAME=VALUE...
set -eu
objdump=$1 wine=$2 launcher=$3 unpacked=$4
shift 4

fail() { echo "$*" >&2; exit 1; }

top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d -name 'revlist-*-win64')
[ -n "$top" ] && [ "$(printf '%s\n' "$top" | wc -l)" -eq 1 ] ||
  fail "not one folder revlist-VERSION-win64 in $unpacked"
version=${top##*/revlist-}
version=${version%-win64}
printf '%s\n' "$version" | grep -qx '[0-9][0-9]*\(\.[0-9][0-9]*\)\{1,3\}' ||
  fail "$(basename "$top") gives no version of up to four numbers"
[ -f "$unpacked/../revlist-$version-win64.zip" ] || fail "no revlist-$version-win64.zip beside $unpacked"
readme=$(head -n 1 "$top/README.txt" | tr -d '\r')
[ "$readme" = "revlist $version" ] || fail "README.txt begins '$readme', not 'revlist $version'"
echo "the zip's version: $version (its name, its folder, and README.txt)"

fixed=$(echo "$version.0.0.0" | cut -d. -f1-4)
image=$(echo "$version" | cut -d. -f1-2)
here=$(dirname "$0")
sh "$here/exe-properties.sh" "$objdump" "$top/revlist.exe" "$image"
"$wine" "$launcher" version "$top/revlist.exe" FileVersion="$version" ProductVersion="$version" \
  FixedFileVersion="$fixed" "$@"
