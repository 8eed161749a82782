#!/bin/sh
# Fails unless the section "What a Windows user sees" of BUILDING.md is,
# word for word, what the zip's README.txt says from "To run it" on: one
# text for both, read in two places.
# Usage: windows-readme.sh BUILDING.md README.TXT-TEMPLATE
set -eu
building=$1 readme=$2

section=$(mktemp)
shared=$(mktemp)
trap 'rm -f "$section" "$shared"' EXIT

# The section, without its heading, the comment under it and the blank
# lines around it.
awk '/^## / { inside = ($0 == "## What a Windows user sees"); next }
     inside && /^<!--/ { comment = 1 }
     inside && !comment { print }
     comment && /-->$/ { comment = 0 }' "$building" |
  sed -e '/./,$!d' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}' >"$section"
sed -n '/^To run it,/,$p' "$readme" >"$shared"

[ -s "$section" ] || { echo "$building has no section \"What a Windows user sees\"" >&2; exit 1; }
[ -s "$shared" ] || { echo "$readme has no line that starts \"To run it,\"" >&2; exit 1; }
if ! diff -u "$shared" "$section" >&2; then
  echo "BUILDING.md's \"What a Windows user sees\" (+) is not README.txt's text (-)" >&2
  exit 1
fi
echo "BUILDING.md and README.txt say the same, $(wc -l <"$section") lines"
