#!/bin/sh
# Builds the planted faults of tests/planted and checks that tools/report
# fails on each, and counts and explains what it saw.
# Usage: planted-faults.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGUMENT...]
set -eu
source_dir=$1 scratch=$2
shift 2

cmake -S "$source_dir/tests/planted" -B "$scratch" "$@" >"$scratch.log" 2>&1 &&
  cmake --build "$scratch" >>"$scratch.log" 2>&1 || { cat "$scratch.log" >&2; exit 1; }

failures=0
# expect STATUS LAST-LINE LINES DIR [VARIABLE=VALUE...]: tools/report on DIR
# exits with STATUS, ends with LAST-LINE, and says each of LINES (one a line).
expect() {
  want_status=$1 want_line=$2 lines=$3 name=$4 dir=$scratch/$4
  shift 4
  status=0
  env "$@" "$source_dir/tools/report" "$dir" --test-dir "$dir" >"$dir.out" 2>&1 || status=$?
  line=$(tail -n 1 "$dir.out")
  said=yes
  while IFS= read -r wanted; do
    grep -q -F -x -- "$wanted" "$dir.out" || said=no
  done <<EOF
$lines
EOF
  if [ "$status" != "$want_status" ] || [ "$line" != "$want_line" ] || [ "$said" = no ]; then
    echo "FAILED: $name $*: status $status, '$line'; wanted $want_status, '$want_line', and:" >&2
    echo "$lines" >&2
    sed 's/^/  | /' "$dir.out" >&2  # not to be read as this run's own tests
    failures=$((failures + 1))
  else
    echo "ok: $name $*: $line"
  fi
}

expect 1 "report: 0 passed, 1 failed, 0 skipped" "failed: no_tests.lists_no_tests" no_tests CI=
expect 0 "report: 1 passed, 0 failed, 2 skipped" \
  "skipped: Planted.SkipsWithoutItsLocale: xx_XX.PLANTED is not installed
skipped: planted.tool: planted-tool is not installed" skip CI=
expect 1 "report: 1 passed, 0 failed, 2 skipped" \
  "failed: CI=true, and 2 tests were skipped: CI must run every test" skip CI=true
expect 1 "report: 1 passed, 1 failed, 1 skipped" "failed: Planted.Fails
skipped: Planted.SkipsWithoutItsLocale: xx_XX.PLANTED is not installed" fail_beside_skip CI=
expect 1 "report: 1 passed, 1 failed, 1 skipped" \
  "failed: Planted.SkipsWithoutAReason: skipped without a reason" silent_skip CI=
expect 1 "report: 0 passed, 1 failed, 1 skipped" "failed: no test passed: this run tested nothing" \
  only_skips CI=
if [ -d "$scratch/hidden_skip" ]; then
  expect 1 "report: 0 passed, 1 failed, 0 skipped" \
    "failed: hidden_skip: GoogleTest skipped in it, and CTest counted it as passed" hidden_skip CI=
fi
[ "$failures" -eq 0 ]
