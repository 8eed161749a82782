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

. "$(dirname "$0")/wine-test.sh"
require_locale
make_scratch
open_console "\"$wine\" \"$exe\""

# Waits up to a minute for the screen to show the letters that end the
# transcript, which show the same in any encoding; Wine's first start in a
# prefix is slow.
last=$(tail -n 1 "$transcript" | sed 's/.* //')
shown=no
i=0
while [ $i -lt 600 ]; do
  screen >"$dir/screen"
  if grep -q -F "$last" "$dir/screen"; then shown=yes; break; fi
  [ -e "$dir/status" ] && break
  sleep 0.1
  i=$((i + 1))
done
# The five lines, from the first one on: Wine may write a notice before
# them. The screen ends line 5, which the transcript leaves open.
cp "$transcript" "$dir/expected"
if [ -n "$(tail -c 1 "$transcript")" ]; then echo >>"$dir/expected"; fi
row=$(grep -n -F -x "$(head -n 1 "$transcript")" "$dir/screen" | head -n 1 | cut -d: -f1)
tail -n +"${row:-1}" "$dir/screen" | head -n 5 >"$dir/shown"
if [ "$shown" = no ] || ! cmp -s "$dir/expected" "$dir/shown"; then
  echo "the screen shows:" >&2; cat "$dir/screen" >&2
  echo "not the transcript:" >&2; cat "$dir/expected" >&2
  exit 1
fi

# Still waiting for a key a second later.
sleep 1
if [ -e "$dir/status" ]; then
  echo "revlist.exe did not wait for a key: it ended with status $(cat "$dir/status")" >&2
  exit 1
fi

"$tmux" -S "$socket" send-keys -t 0 x
i=0
while [ ! -e "$dir/status" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$dir/status" ]; then
  echo "one key did not end revlist.exe" >&2; screen >&2; exit 1
fi
status=$(cat "$dir/status")
[ "$status" -eq 0 ] || { echo "revlist.exe ended with exit status $status" >&2; exit 1; }
echo "the console showed the five lines in $LANG; one key ended the wait"
