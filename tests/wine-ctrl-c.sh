#!/bin/sh
# Runs revlist.exe under Wine in a console on a terminal (a detached tmux
# window), started by tests/launcher.cpp, which sends Ctrl-C to the console
# once revlist.exe waits: revlist.exe shows the transcript, ends, and leaves
# the console's input mode as it was before the run.
# Usage: wine-ctrl-c.sh TMUX WINE LAUNCHER EXE UTF8-TRANSCRIPT
set -eu
tmux=$1 wine=$2 launcher=$3 exe=$4 transcript=$5

. "$(dirname "$0")/wine-functions.sh"
require_locale
make_scratch
open_console "\"$wine\" \"$launcher\" ctrl-c \"$exe\""

expect_transcript_on_screen "$transcript"
wait_for_status
screen >"$dir/screen"
grep -A 10 'revlist.exe waits' "$dir/screen" || true
[ "$status" -eq 0 ] || { echo "the launcher failed, with status $status:" >&2; cat "$dir/screen" >&2; exit 1; }
