#!/bin/sh
# Runs revlist.exe under Wine, in the locale that LANG names, with standard
# input at its end and standard output redirected to a file or a pipe, and
# checks all it writes: the transcript in the OEM code page, each character
# that code page lacks as one '?', with the C runtime's CR LF line ends.
# With no-window or no-console, tests/launcher.cpp (LAUNCHER) starts it,
# standard input NUL and standard output a file, in a console without a
# window or with none, and the run must end by itself.
# Usage: wine-transcript.sh WINE EXE UTF8-TRANSCRIPT ICONV-CODE-PAGE file|pipe [ARGUMENT...]
#        wine-transcript.sh WINE EXE UTF8-TRANSCRIPT ICONV-CODE-PAGE no-window|no-console LAUNCHER
set -eu
wine=$1 exe=$2 transcript=$3 code_page=$4 output=$5
shift 5

. "$(dirname "$0")/wine-functions.sh"
require_locale

make_scratch
out="$dir/out"

status=0
case $output in
  file) "$wine" "$exe" "$@" </dev/null >"$out" 2>/dev/null || status=$? ;;
  pipe)
    { "$wine" "$exe" "$@" </dev/null 2>/dev/null || echo $? >"$out.status"; } | cat >"$out"
    [ ! -e "$out.status" ] || status=$(cat "$out.status")
    ;;
  no-window | no-console) "$wine" "$1" "$output" "$exe" "$out" || status=$? ;;
  *) echo "unknown output $output" >&2; exit 2 ;;
esac
if [ "$status" -ne 0 ]; then
  echo "the run ended with exit status $status" >&2
  exit 1
fi

expect_oem_transcript "$transcript" "$code_page" "$out"

echo "revlist.exe wrote the transcript in $code_page ($output), $(wc -c <"$out") bytes"
