#!/bin/sh
# Runs revlist.exe under Wine in a console on a terminal (a detached tmux
# window in a UTF-8 locale), in the locale that LANG names, and checks what
# the terminal shows: the transcript's five lines, whatever the code pages;
# that the program then waits; and that one key ends it with status 0.
# Wine draws a console's text with cursor movements, so the test reads the
# screen and not the bytes.
# Usage: wine-console.sh TMUX WINE EXE UTF8-TRANSCRIPT
set -eu
tmux=$1 wine=$2 exe=$3 transcript=$4

. "$(dirname "$0")/wine-functions.sh"
require_locale
make_scratch
open_console "\"$wine\" \"$exe\""

expect_transcript_on_screen "$transcript"

# Still waiting for a key a second later.
sleep 1
if [ -e "$dir/status" ]; then
  echo "revlist.exe did not wait for a key: it ended with status $(cat "$dir/status")" >&2
  exit 1
fi

"$tmux" -S "$socket" send-keys -t 0 x
wait_for_status
[ "$status" -eq 0 ] || { echo "revlist.exe ended with exit status $status" >&2; exit 1; }
echo "the console showed the five lines in $LANG; one key ended the wait"
