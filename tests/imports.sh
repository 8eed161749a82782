#!/bin/sh
# Fails unless the executable imports only DLLs that every Windows has.
# Usage: imports.sh OBJDUMP EXE
set -eu
dlls=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no import table found in $2" >&2; exit 1; }
echo "imports:" $dlls
others=$(printf '%s\n' $dlls | grep -v -i -E '^(kernel32|user32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' || true)
if [ -n "$others" ]; then
  echo "imports DLLs that are not part of Windows:" $others >&2
  exit 1
fi
