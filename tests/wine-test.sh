# What the Wine test scripts share; each sources it.

# skip REASON: the script ends as a skip, with its reason; under CI=true,
# where every test must run, as a failure.
skip() {
  if [ "${CI:-}" = true ]; then echo "$1; CI must run this test" >&2; exit 1; fi
  echo "SKIPPED: $1"
  exit 0
}

# Wine takes its code pages from the locale that LANG names, and quietly
# uses the Western ones where that locale is not installed.
require_locale() {
  if [ "$(LC_ALL=$LANG locale charmap 2>/dev/null)" != UTF-8 ]; then
    skip "the locale $LANG is not installed (localedef -i ${LANG%%.*} -f UTF-8 $LANG)"
  fi
}

# make_scratch: $dir, a scratch directory that goes when the script ends,
# and with it the tmux server of a console opened there.
make_scratch() {
  dir=$(mktemp -d)
  socket="$dir/tmux"
  trap '[ -z "${tmux:-}" ] || "$tmux" -S "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
  trap 'exit 1' HUP INT TERM
}

# open_console COMMAND: runs the shell command COMMAND in a console on a
# terminal, a detached window of the tmux that $tmux names, 100 by 20, in a
# UTF-8 locale. COMMAND's exit status lands in $dir/status when it ends;
# should the script be killed, COMMAND and the window still end within
# minutes.
open_console() {
  # The window's shell command sees this environment: tmux starts it from
  # the server, which is started here.
  cat >"$dir/run" <<RUN
timeout --foreground 300 $1
echo \$? >"$dir/status"
sleep 60
RUN
  "$tmux" -S "$socket" -f /dev/null new-session -d -x 100 -y 20 "sh $dir/run"
}

# What the console's terminal shows.
screen() { "$tmux" -S "$socket" capture-pane -p -t 0; }
