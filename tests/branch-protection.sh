#!/bin/sh
# Fails unless the AArch64 program signs its return addresses: its main
# starts with paciasp (hint #25 to an older objdump), as
# -mbranch-protection=standard makes each function that saves one; and each
# object of the project's own carries the GNU property note for BTI and PAC.
# The program itself carries no such note, so no kernel enforces BTI on it:
# the linker keeps the note only where every object linked in has it, and
# Debian's C start files (crt1.o, crti.o, crtbegin.o), libgcc and the
# static libstdc++ are built without it. -z force-bti would mark it all the
# same, and the kernel would then stop the program at the first indirect
# branch into libstdc++'s code, which has no landing pads.
# Usage: branch-protection.sh OBJDUMP READELF PROGRAM OBJECT...
set -eu
objdump=$1 readelf=$2 program=$3
shift 3

fail() { echo "$*" >&2; exit 1; }

first=$("$objdump" -d --no-show-raw-insn --disassemble=main "$program" |
  sed -n '/<main>:$/{n;s/^ *[0-9a-f]*:[[:space:]]*//p;q}')
case $first in
  paciasp* | "hint"*"#0x19"* | "hint"*"#25"*) echo "main starts with $first" ;;
  *) fail "main starts with '$first', not paciasp: its return address is not signed" ;;
esac

for object in "$@"; do
  "$readelf" -n "$object" | grep -q 'AArch64 feature: BTI, PAC' ||
    fail "$object carries no note for BTI and PAC"
done
echo "$# objects of the project's carry the note for BTI and PAC"
