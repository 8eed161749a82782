#!/bin/sh
# Fails unless the oldest Windows that revlist.exe names as the one it
# starts on (its subsystem and system versions, both the same) has every
# Windows function it imports: the lowest _WIN32_WINNT at which the
# platform's headers declare them all is that one or an older one. (An
# older one where the runtimes linked in import less: MinGW-w64's threads
# runtime needs Vista in Debian 12, and XP in Debian 13.) The C runtime's imports (msvcrt, the UCRT) are not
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
  # An import by name: its address, hint and name; the binutils of Debian 13
  # (2.44) put an ordinal column, <none>, after the address.
  dll != "" && dll !~ /^(msvcrt|ucrtbase|api-ms-win-crt-.*)\.dll$/ && $1 ~ /^[0-9a-f]+$/ &&
    (NF == 3 || (NF == 4 && $2 == "<none>")) { print $NF }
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
# version MAJOR.MINOR as one number, to compare.
version() { echo $((${1%.*} * 256 + ${1#*.})); }
named=
for name in Subsystem OSystem; do
  found=$(field "Major${name}Version").$(field "Minor${name}Version")
  [ -z "$named" ] || [ "$found" = "$named" ] || fail "${name} version $found, not $named as the subsystem's"
  named=$found
  [ "$(version "$found")" -ge "$(version "$needed")" ] ||
    fail "${name} version $found, older than $needed, the oldest Windows with every import"
  echo "${name} version $found"
done
