#!/bin/sh
# Fails unless revlist.exe names as the oldest Windows it starts on (its
# subsystem and system versions) the oldest that has every Windows function
# it imports: the lowest _WIN32_WINNT at which the platform's headers
# declare them all. The C runtime's imports (msvcrt, the UCRT) are not
# versioned so and are left out; imports.sh holds which DLLs those are.
# Usage: windows-minimum.sh CXX OBJDUMP EXE
set -eu
cxx=$1 objdump=$2 exe=$3

fail() { echo "$*" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

headers=$("$objdump" -p "$exe")
printf '%s\n' "$headers" | awk '
  /^[[:space:]]*DLL Name:/ { dll = tolower($3) }
  /^[[:space:]]*$/ { dll = "" }
  dll != "" && dll !~ /^(msvcrt|ucrtbase|api-ms-win-crt-.*)\.dll$/ && $1 ~ /^[0-9a-f]+$/ && NF == 3 { print $3 }
' >"$dir/imports"
[ -s "$dir/imports" ] || fail "no Windows functions among the imports of $exe"
{
  echo '#include <windows.h>'
  echo 'const void* const imports[] = {'
  sed 's/.*/    reinterpret_cast<const void*>(\&&),/' "$dir/imports"
  echo '};'
} >"$dir/imports.cpp"

# The versions that _WIN32_WINNT names, oldest first: XP, XP x64 and
# Server 2003, Vista, 7, 8, 8.1, 10.
needed=
for winnt in 0x0501 0x0502 0x0600 0x0601 0x0602 0x0603 0x0A00; do
  if "$cxx" -D_WIN32_WINNT=$winnt -fsyntax-only "$dir/imports.cpp" 2>"$dir/$winnt.log"; then
    needed=$((winnt >> 8)).$((winnt & 255))
    break
  fi
done
[ -n "$needed" ] || { cat "$dir/0x0A00.log" >&2; fail "imports that no Windows declares (above)"; }
echo "$(wc -l <"$dir/imports") Windows functions imported; the newest need Windows $needed:"
# What the version before it lacks.
sed -n "s/.*error: .\([A-Za-z0-9_]*\). was not declared.*/  \1/p" "$dir"/0x0*.log | sort -u

# field NAME: the header field NAME, a number.
field() { printf '%s\n' "$headers" | awk -v name="$1" '$1 == name { print $2; exit }'; }
for name in Subsystem OSystem; do
  found=$(field "Major${name}Version").$(field "Minor${name}Version")
  [ "$found" = "$needed" ] || fail "${name} version $found, not $needed, the oldest Windows with every import"
  echo "${name} version $found"
done
