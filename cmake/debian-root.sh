#!/bin/sh
# Makes ROOT, a root of the Debian release RELEASE (from Debian's archive)
# with PACKAGES installed, and caches it: run again with the same arguments,
# it leaves ROOT as it is. ARCHITECTURES are Debian's names, the first one
# this machine's and any others foreign (multiarch); the C library of each
# architecture is kept as its .deb in ROOT/debs/. The root is made with
# mmdebstrap: as root it installs as root, and otherwise in a user namespace.
# Its absolute symbolic links are made relative, so that a compiler given it
# as its sysroot finds their targets inside it, not on this machine.
# Usage: debian-root.sh ROOT RELEASE VARIANT ARCHITECTURES [PACKAGE...]
#   e.g. debian-root.sh ~/.cache/revlist/bullseye-arm64 bullseye essential \
#          amd64,arm64 libc6-dev:arm64 libstdc++-10-dev:arm64
set -eu
[ $# -ge 4 ] || { echo "usage: debian-root.sh ROOT RELEASE VARIANT ARCHITECTURES [PACKAGE...]" >&2; exit 2; }
root=$1 release=$2 variant=$3 architectures=$4
shift 4
spec="$release $variant $architectures $*"
# One maker at a time for each root; another waits, then finds it made.
mkdir -p "$(dirname "$root")"
# Opened for reading, so that a user other than its maker can wait on it too.
[ -e "$root.lock" ] || : >"$root.lock"
exec 9<"$root.lock"
flock 9
if [ "$(cat "$root/.made" 2>/dev/null)" = "$spec" ]; then
  exit 0
fi
command -v mmdebstrap >/dev/null ||
  { echo "debian-root.sh: mmdebstrap is not installed: it makes the Debian $release root $root (apt-get install mmdebstrap)" >&2; exit 1; }

rm -rf "$root" "$root.new"
mkdir -p "$root.new"
packages=$(echo "$*" | tr ' ' ,)
# A tarball, which a user who is not root can unpack as their own files.
# mmdebstrap hands apt the lowest free descriptor for a shell (dash) that
# takes one digit: 3 to 9 are closed for it, the lock's among them (this
# shell holds that), whatever the caller left open.
mmdebstrap --quiet --variant="$variant" --architectures="$architectures" \
  ${packages:+--include="$packages"} \
  --customize-hook='mkdir -p "$1/debs" && cp "$1"/var/cache/apt/archives/libc6_*.deb "$1/debs/"' \
  --skip=essential/unlink \
  "$release" "$root.new.tar" http://deb.debian.org/debian \
  3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&- ||
  { rm -rf "$root.new" "$root.new.tar"; echo "debian-root.sh: mmdebstrap could not make the Debian $release root" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then
  tar -xf "$root.new.tar" -C "$root.new"
else
  # Device files only root can make.
  tar -xf "$root.new.tar" -C "$root.new" --exclude='./dev/*'
fi
rm -f "$root.new.tar"
find "$root.new" -type l -lname '/*' | while read -r link; do
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root.new$(readlink "$link")")" "$link"
done
echo "$spec" >"$root.new/.made"
mv "$root.new" "$root"
