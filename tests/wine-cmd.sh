#!/bin/sh
# Runs revlist.exe from cmd.exe, under Wine in a console on a terminal (a
# detached tmux window in a UTF-8 locale), in the locale that LANG names,
# as a user at a Command Prompt meets it:
#   paste  a paste of a key and a command line ends the wait, and cmd.exe
#          runs nothing of it; a command typed after the run is run
#   pause  a command line typed half a second after the key is not dropped
#          with what came with the key: cmd.exe runs it
#   con    `revlist.exe > CON` shows the five lines as a console does, after
#          `chcp CODE-PAGE` where one is given
#   nul    `revlist.exe > NUL` shows nothing, and the run ends with status 0
#   input  `revlist.exe < NUL` waits all the same, for a key can come from
#          the console: one ends the run with status 0
#   error  `revlist.exe > Z:\dev\full 2> CON` after `chcp 65001` shows the
#          error line as it reads, not as the bytes of the OEM code page
#          (ICONV-OEM-CODE-PAGE), and the run ends with status 1
#   file   `revlist.exe > out.txt` after `chcp CODE-PAGE` writes the bytes of
#          the OEM code page (ICONV-OEM-CODE-PAGE), whatever chcp set
# Usage: wine-cmd.sh TMUX WINE EXE UTF8-TRANSCRIPT CASE [ARGUMENT...], the
# case and its arguments one of
#   paste | pause | con [CODE-PAGE] | nul | input | error ICONV-OEM-CODE-PAGE
#   file CODE-PAGE ICONV-OEM-CODE-PAGE
set -eu
tmux=$1 wine=$2 exe=$3 transcript=$4 case=$5 argument=${6:-} oem=${7:-}

. "$(dirname "$0")/wine-functions.sh"
require_locale
make_scratch

# cmd.exe starts in the scratch directory, beside a copy of the program: a
# folder that a command line makes lands there.
transcript=$(realpath "$transcript")
cp "$exe" "$dir/revlist.exe"
cd "$dir"
open_console "\"$wine\" cmd.exe"
prompt='^[A-Z]:\\.*>$'
wait_for_screen "$prompt"

# enter TEXT: TEXT and Enter, as keys typed one after the other.
enter() { "$tmux" -S "$socket" send-keys -t 0 "$1" Enter; }

# prompts: how many lines of the screen start with cmd.exe's prompt.
prompts() { screen | grep -c -E '^[A-Z]:\\[^>]*>' || true; }

# run_to_the_key COMMAND-LINE KEY: runs COMMAND-LINE and, once it waits
# (when the screen shows the transcript's last letters), presses KEY; then
# waits for cmd.exe's next prompt.
run_to_the_key() {
  before=$(prompts)
  enter "$1"
  wait_for_screen "$(tail -n 1 "$transcript" | sed 's/.* //')"
  "$tmux" -S "$socket" send-keys -t 0 -l "$2"
  wait_for_prompt_after "$before"
}

# run_blind COMMAND-LINE: the same for a command line that shows nothing
# before the wait; a key pressed before the wait begins stays in the
# console until the wait reads it.
run_blind() {
  before=$(prompts)
  enter "$1"
  sleep 1
  "$tmux" -S "$socket" send-keys -t 0 x
  wait_for_prompt_after "$before"
}

# run COMMAND-LINE: runs a command line that needs no key.
run() {
  before=$(prompts)
  enter "$1"
  wait_for_prompt_after "$before"
}

wait_for_prompt_after() {
  i=0
  while [ "$(prompts)" -le "$1" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
}

case $case in
  paste)
    # The whole paste comes at once, as a terminal sends it, its line end
    # a CR. Then, typed after the run, a command whose folder's name holds
    # the run's exit status.
    run_to_the_key revlist.exe "$(printf 'xmkdir pasted\r')"
    enter 'mkdir typed%ERRORLEVEL%'
    enter exit
    wait_for_status
    if [ -e pasted ]; then
      echo "cmd.exe ran the rest of the paste:" >&2; screen >&2; exit 1
    fi
    if [ ! -d typed0 ]; then
      echo "the command typed after the run did not run, or revlist.exe did not end with 0:" >&2
      ls >&2; screen >&2; exit 1
    fi
    echo "the paste ended the wait and nothing of it ran; a command typed later ran"
    ;;
  pause)
    # The key, and the command line half a second later, before cmd.exe's
    # prompt can show: had the program gone on dropping input for longer,
    # the command line would be lost with the key.
    before=$(prompts)
    enter revlist.exe
    wait_for_screen "$(tail -n 1 "$transcript" | sed 's/.* //')"
    "$tmux" -S "$socket" send-keys -t 0 x
    sleep 0.5
    enter 'mkdir later%ERRORLEVEL%'
    wait_for_prompt_after "$((before + 1))"
    enter exit
    wait_for_status
    if [ ! -d later0 ]; then
      echo "the command typed half a second after the key did not run, or revlist.exe did not" \
        "end with 0:" >&2
      ls >&2; screen >&2; exit 1
    fi
    echo "a command typed half a second after the key ran"
    ;;
  file)
    run "chcp $argument"
    run_blind 'revlist.exe > out.txt'
    enter 'exit %ERRORLEVEL%'
    wait_for_status
    [ "$status" -eq 0 ] || { echo "revlist.exe > out.txt ended with status $status" >&2; exit 1; }
    expect_oem_transcript "$transcript" "$oem" out.txt
    echo "revlist.exe > out.txt after chcp $argument wrote the transcript in $oem"
    ;;
  con)
    [ -z "$argument" ] || run "chcp $argument"
    run_to_the_key 'revlist.exe > CON' x
    expect_transcript_on_screen "$transcript"
    enter 'exit %ERRORLEVEL%'
    wait_for_status
    [ "$status" -eq 0 ] || { echo "revlist.exe > CON ended with status $status" >&2; exit 1; }
    echo "revlist.exe > CON showed the five lines in $LANG"
    ;;
  nul)
    run_blind 'revlist.exe > NUL'
    enter 'exit %ERRORLEVEL%'
    wait_for_status
    if [ "$status" -ne 0 ] || screen | grep -q revlist:; then
      echo "revlist.exe > NUL ended with status $status; the screen shows:" >&2; screen >&2
      exit 1
    fi
    echo "revlist.exe > NUL showed nothing and ended with status 0"
    ;;
  input)
    before=$(prompts)
    enter 'revlist.exe < NUL'
    wait_for_screen "$(tail -n 1 "$transcript" | sed 's/.* //')"
    sleep 1
    if [ "$(prompts)" -gt "$before" ]; then
      echo "revlist.exe < NUL did not wait for a key:" >&2; screen >&2; exit 1
    fi
    "$tmux" -S "$socket" send-keys -t 0 x
    wait_for_prompt_after "$before"
    enter 'exit %ERRORLEVEL%'
    wait_for_status
    [ "$status" -eq 0 ] || { echo "revlist.exe < NUL ended with status $status" >&2; exit 1; }
    echo "revlist.exe < NUL waited for the key, and ended with status 0"
    ;;
  error)
    # The console's code page is the OEM one until chcp changes it, and
    # then the OEM bytes would read as something else.
    expect_error_line "$wine" revlist.exe "$argument"
    run 'chcp 65001'
    run_blind 'revlist.exe > Z:\dev\full 2> CON'
    enter 'exit %ERRORLEVEL%'
    wait_for_status
    screen >"$dir/screen"
    if ! grep -q -F -x -f "$dir/expected" "$dir/screen"; then
      echo "the screen shows:" >&2; cat "$dir/screen" >&2
      echo "not the line:" >&2; cat "$dir/expected" >&2
      exit 1
    fi
    [ "$status" -eq 1 ] || { echo "revlist.exe ended with exit status $status, not 1" >&2; exit 1; }
    echo "2> CON showed: $(cat "$dir/expected")"
    ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
