# What the Wine test scripts share; each sources it.

# skip REASON: the script ends as a skip, with its reason.
skip() {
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

# wait_for_screen PATTERN: waits up to a minute (Wine's first start in a
# prefix is slow) for a line of the screen to match the extended regular
# expression PATTERN, or for the console's command to end; fails if it does
# not show. The screen is left in $dir/screen.
wait_for_screen() {
  i=0
  while [ $i -lt 600 ]; do
    screen >"$dir/screen"
    grep -q -E -- "$1" "$dir/screen" && return 0
    [ -e "$dir/status" ] && break
    sleep 0.1
    i=$((i + 1))
  done
  echo "the screen does not show /$1/:" >&2; cat "$dir/screen" >&2
  exit 1
}

# expect_transcript_on_screen TRANSCRIPT: the screen shows the five lines of
# the UTF-8 transcript, from the first one on (Wine or cmd.exe may write a
# line before them). The screen ends line 5, which the transcript leaves open.
expect_transcript_on_screen() {
  wait_for_screen "$(tail -n 1 "$1" | sed 's/.* //')"
  cp "$1" "$dir/expected"
  if [ -n "$(tail -c 1 "$1")" ]; then echo >>"$dir/expected"; fi
  row=$(grep -n -F -x "$(head -n 1 "$1")" "$dir/screen" | head -n 1 | cut -d: -f1)
  tail -n +"${row:-1}" "$dir/screen" | head -n 5 >"$dir/shown"
  if ! cmp -s "$dir/expected" "$dir/shown"; then
    echo "the screen shows:" >&2; cat "$dir/screen" >&2
    echo "not the transcript:" >&2; cat "$dir/expected" >&2
    exit 1
  fi
}

# wait_for_status: waits up to ten seconds for the console's command to end,
# and sets $status to its exit status.
wait_for_status() {
  i=0
  while [ ! -s "$dir/status" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  if [ ! -s "$dir/status" ]; then
    echo "the console's command did not end; the screen shows:" >&2; screen >&2; exit 1
  fi
  status=$(cat "$dir/status")
}

# expect_error_line WINE EXE OEM-CODE-PAGE: $dir/expected, the line that a
# console should show for a run whose output cannot be written: the line
# that standard error redirected to a file gets in the OEM code page,
# decoded. Skips where that reason is in ASCII, which reads the same in any
# encoding.
expect_error_line() {
  "$1" "$2" </dev/null >/dev/full 2>"$dir/err" || true
  iconv -f "$3" -t UTF-8 "$dir/err" | tr -d '\r' >"$dir/expected"
  if [ "$(wc -l <"$dir/expected")" -ne 1 ] ||
    ! grep -q '^revlist: cannot write to standard output: ' "$dir/expected"; then
    echo "redirected standard error has not the one line that says why:" >&2; cat "$dir/err" >&2
    exit 1
  fi
  if ! LC_ALL=C grep -q '[^ -~]' "$dir/expected"; then
    skip "Wine gives the reason in ASCII in $LANG: $(cat "$dir/expected")"
  fi
}

# expect_oem_transcript TRANSCRIPT ICONV-CODE-PAGE FILE: FILE holds the
# UTF-8 TRANSCRIPT in the code page, each character that the code page
# lacks as one '?', with CR LF line ends; the last line has no line end, so
# it gets no CR either. The bytes are made one character at a time, so
# that a lacking letter is one '?' and never a look-alike.
expect_oem_transcript() {
  LC_ALL=C.UTF-8 sed 's/./&\n/g' "$1" | while IFS= read -r char; do
    if [ -z "$char" ]; then
      printf '\r\n'
    else
      printf '%s' "$char" | iconv -f UTF-8 -t "$2" 2>/dev/null || printf '?'
    fi
  done >"$dir/expected"
  if ! cmp "$dir/expected" "$3"; then
    echo "expected:" >&2; od -An -tx1 "$dir/expected" >&2
    echo "written:" >&2; od -An -tx1 "$3" >&2
    exit 1
  fi
}
