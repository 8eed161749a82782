#!/bin/sh
# Runs revlist.exe under Wine with standard input at its end and checks all
# it writes: the transcript in CP866, with the C runtime's CR LF line ends.
# Usage: wine-transcript.sh WINE EXE UTF8-TRANSCRIPT [ARGUMENT...]
set -eu
wine=$1 exe=$2 transcript=$3
shift 3

out=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$out" "$expected"' EXIT

status=0
"$wine" "$exe" "$@" </dev/null >"$out" 2>/dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "revlist.exe ended with exit status $status" >&2
  exit 1
fi

cr=$(printf '\r')
# The last line has no line end, so it gets no CR either.
iconv -f UTF-8 -t CP866 "$transcript" | sed "$ !s/\$/$cr/" >"$expected"
if ! cmp "$expected" "$out"; then
  echo "expected:" >&2; od -An -tx1 "$expected" >&2
  echo "written:" >&2; od -An -tx1 "$out" >&2
  exit 1
fi

size=$(wc -c <"$out")
[ "$size" -eq 126 ] || { echo "wrote $size bytes, not 126" >&2; exit 1; }
line1=$(head -c 24 "$out" | od -An -tx1 | tr -d ' \n')
[ "$line1" = 90a0a7aca5e020e1afa8e1aaa0206c7374203d2031300d0a ] ||
  { echo "line 1 is $line1" >&2; exit 1; }
echo "revlist.exe wrote the 126-byte CP866 transcript"
