#!/bin/sh
# Makes the tests' Wine prefix, or brings it up to date. Where a Wine server
# of the prefix is already running (someone's own session in it, say), the
# services that wineboot starts outlive it and keep what it had as output:
# that is a file, for CTest would wait on a pipe held open for as long as
# they run, and the test would take that long.
# Usage: wine-prefix.sh WINE LOG-FILE
set -eu
wine=$1 log=$2

status=0
"$wine" wineboot --init </dev/null >"$log" 2>&1 || status=$?
cat "$log"
exit $status
