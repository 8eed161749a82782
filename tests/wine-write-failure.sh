#!/bin/sh
# Runs revlist.exe under Wine with standard output that cannot be written,
# a full device, a closed descriptor, or a pipe on which each write succeeds
# having taken nothing (started by the launcher), and checks that the run
# still ends, with one line on standard error that gives the system's
# reason, and exit status 1.
# Usage: wine-write-failure.sh WINE EXE full|closed|takes-nothing [LAUNCHER]
set -eu
wine=$1 exe=$2 output=$3

err=$(mktemp)
trap 'rm -f "$err"' EXIT

status=0
case $output in
  full) "$wine" "$exe" </dev/null >/dev/full 2>"$err" || status=$? ;;
  closed) "$wine" "$exe" </dev/null >&- 2>"$err" || status=$? ;;
  takes-nothing) "$wine" "$4" takes-nothing "$exe" "$err" || status=$? ;;
  *) echo "unknown output $output" >&2; exit 2 ;;
esac

cat "$err"
[ "$status" -eq 1 ] || { echo "revlist.exe ended with exit status $status, not 1" >&2; exit 1; }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "not one line on standard error" >&2; exit 1; }
LC_ALL=C grep -q -x 'revlist: cannot write to standard output: [^ ].*'"$(printf '\r')"'\{0,1\}' "$err" ||
  { echo "not the line that says why" >&2; exit 1; }
