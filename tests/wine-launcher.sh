#!/bin/sh
# Runs a check of tests/launcher.cpp under Wine. hidden-window runs on an X
# display of xvfb-run's (TOOL), where Wine gives a console that revlist.exe
# gets of its own a window, as Windows does: in a prefix of its own, whose
# Wine server starts there (that of the build's prefix, started without a
# display, would give no window). Any other check runs in a console on a
# terminal, a detached window of tmux (TOOL), whose console the launcher
# shares with revlist.exe. The launcher's exit status is the check's.
# Usage: wine-launcher.sh TOOL WINE LAUNCHER CHECK EXE
set -eu
tool=$1 wine=$2 launcher=$3 check=$4 exe=$5

. "$(dirname "$0")/wine-functions.sh"
require_locale
make_scratch

status=0
if [ "$check" = hidden-window ]; then
  export WINEPREFIX="$dir/prefix"
  # shellcheck disable=SC2016 # expanded by the inner shell
  "$tool" -a sh -c '"$1" wineboot --init >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
    status=0; "$1" "$3" hidden-window "$4" "$2" || status=$?; wineserver -k; exit $status' \
    sh "$wine" "$dir/out" "$launcher" "$exe" || status=$?
else
  tmux=$tool
  open_console "\"$wine\" \"$launcher\" $check \"$exe\" \"$dir/out\""
  wait_for_screen 'revlist.exe (ended|still waits)'
  wait_for_status
  screen
fi
[ "$status" -eq 0 ] || { echo "the launcher's check $check failed, with status $status" >&2; exit 1; }
