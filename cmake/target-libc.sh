#!/bin/sh
# Downloads Debian's C library for another architecture, libc6:ARCH, with
# apt-get from the sources that this machine's apt uses, and unpacks it with
# its control files into DIR. apt keeps its lists for ARCH in DIR.apt, which
# goes once the package is unpacked: nothing of this machine's apt changes,
# and no architecture is added to dpkg.
# Usage: target-libc.sh ARCH DIR
set -eu
arch=$1 dir=$2
state=$dir.apt
rm -rf "$dir" "$state"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
: >"$state/status"
set -- -q -o APT::Architecture="$arch" -o APT::Architectures="$arch" \
  -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
  -o Dir::State::status="$state/status" -o Acquire::Languages=none
# As root apt would hand the download to its own user, who cannot write here.
[ "$(id -u)" -ne 0 ] || set -- "$@" -o APT::Sandbox::User=root
apt-get "$@" update >"$state/update.log" 2>&1 ||
  { cat "$state/update.log" >&2; echo "target-libc.sh: apt-get update for $arch failed" >&2; exit 1; }
(cd "$state" && apt-get "$@" download "libc6:$arch") ||
  { echo "target-libc.sh: apt-get download libc6:$arch failed" >&2; exit 1; }
dpkg-deb -R "$state"/libc6_*.deb "$dir"
rm -rf "$state"
