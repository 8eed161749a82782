#!/bin/sh
# Runs a check of tests/launcher.cpp under Wine. hidden-window runs on an X
# display of xvfb-run's (TOOL), where Wine gives a console that revlist.exe
# gets of its own a window, as Windows does; any other check in a console on
# a terminal, a detached window of tmux (TOOL), whose console the launcher
# shares with revlist.exe. The launcher's exit status is the check's.
# Usage: wine-launcher.sh TOOL WINE LAUNCHER CHECK EXE
set -eu
tool=$1 wine=$2 launcher=$3 check=$4 exe=$5

. "$(dirname "$0")/wine-test.sh"
require_locale
make_scratch

status=0
if [ "$check" = hidden-window ]; then
  "$tool" -a "$wine" "$launcher" "$check" "$exe" "$dir/out" || status=$?
else
  tmux=$tool
  open_console "\"$wine\" \"$launcher\" $check \"$exe\" \"$dir/out\""
  wait_for_screen 'revlist.exe (ended|still waits)'
  wait_for_status
  screen
fi
[ "$status" -eq 0 ] || { echo "the launcher's check $check failed, with status $status" >&2; exit 1; }
