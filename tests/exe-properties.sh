#!/bin/sh
# Fails unless revlist.exe carries what Windows reads from it, as objdump
# shows it: IMAGE-VERSION as the image's version, the mark of a program
# aware of terminal servers, a version resource, and a manifest that asks
# for no elevation, names Windows Vista to 11, and sets no code page.
# (windows-minimum.sh holds its subsystem and system versions.)
# Usage: exe-properties.sh OBJDUMP EXE IMAGE-VERSION
set -eu
objdump=$1 exe=$2 image=$3

fail() { echo "$*" >&2; exit 1; }

headers=$("$objdump" -p "$exe")
# field NAME: the header field NAME, a number.
field() { printf '%s\n' "$headers" | awk -v name="$1" '$1 == name { print $2; exit }'; }

found=$(field MajorImageVersion).$(field MinorImageVersion)
[ "$found" = "$image" ] || fail "Image version $found, not $image"
echo "Image version $found"

# DllCharacteristics, one flag a line below it.
printf '%s\n' "$headers" | sed -n '/^DllCharacteristics/,/^[^[:space:]]/p' |
  grep -qw TERMINAL_SERVICE_AWARE || fail "not marked aware of terminal servers"
echo "marked aware of terminal servers"

# The resource types, each with resource 1: 0x10 version, 0x18 manifest.
resources=$(printf '%s\n' "$headers" | sed -n '/^The .rsrc Resource Directory/,/^ Resources start/p')
for type in 10:version 18:manifest; do
  printf '%s\n' "$resources" | grep -A 2 "^[0-9a-f]*   Entry: ID: 0x0000${type%%:*}," |
    grep -q 'Entry: ID: 0x000001,' || fail "no ${type#*:} resource"
  echo "a ${type#*:} resource"
done

# The manifest's text, from the bytes of the resource section: the last
# column of objdump's dump, its lines joined.
section=$("$objdump" -s -j .rsrc "$exe" | sed -n 's/^ [0-9a-f]* .\{35\}  //p' | tr -d '\n')
for text in 'level="asInvoker"' 'uiAccess="false"' \
  'supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"' \
  'supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"' \
  'supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"' \
  'supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"' \
  'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
  case $section in *"$text"*) echo "the manifest says $text" ;; *) fail "the manifest does not say $text" ;; esac
done
case $section in *activeCodePage*) fail "the manifest sets an activeCodePage" ;; esac
echo "the manifest sets no activeCodePage"
