#!/bin/sh
# Runs revlist.exe under Wine with standard output to a full device and
# standard error on a console (a detached tmux window in a UTF-8 locale), in
# the locale that LANG names, and checks that the terminal shows the error
# line with the system's reason as it reads, not as the bytes of the OEM
# code page: the reason that standard error redirected to a file gives in
# that code page, decoded.
# Usage: wine-console-failure.sh TMUX WINE EXE OEM-CODE-PAGE
set -eu
tmux=$1 wine=$2 exe=$3 oem=$4

. "$(dirname "$0")/wine-functions.sh"
require_locale
make_scratch

expect_error_line "$wine" "$exe" "$oem"

open_console "\"$wine\" \"$exe\" >/dev/full"

# Nothing on the screen tells when the wait has begun, so a key goes every
# half second until the run ends, for a minute at most: Wine's first start
# in a prefix is slow. It is Enter, which the terminal may echo before the
# console takes it over: that leaves the error line a line of its own.
i=0
while [ ! -e "$dir/status" ] && [ $i -lt 120 ]; do
  "$tmux" -S "$socket" send-keys -t 0 Enter
  sleep 0.5
  i=$((i + 1))
done
if [ ! -s "$dir/status" ]; then
  echo "revlist.exe did not end" >&2; screen >&2; exit 1
fi
screen >"$dir/screen"
if ! grep -q -F -x -f "$dir/expected" "$dir/screen"; then
  echo "the screen shows:" >&2; cat "$dir/screen" >&2
  echo "not the line:" >&2; cat "$dir/expected" >&2
  exit 1
fi
status=$(cat "$dir/status")
[ "$status" -eq 1 ] || { echo "revlist.exe ended with exit status $status, not 1" >&2; exit 1; }
echo "the console showed: $(cat "$dir/expected")"
