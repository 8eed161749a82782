#!/bin/sh
# Puts Debian's C library for another architecture, libc6:ARCH, unpacked
# with its control files, into DIR: from SOURCE where it is given (a .deb,
# or a folder it is unpacked in with dpkg-deb -R), or else downloaded with
# apt-get from the sources that this machine's apt uses. apt keeps its lists
# for ARCH in DIR.apt, which goes once the package is unpacked: nothing of
# this machine's apt changes, and no architecture is added to dpkg.
# Usage: target-libc.sh ARCH DIR [SOURCE]
set -eu
arch=$1 dir=$2 source=${3:-}
state=$dir.apt
rm -rf "$dir" "$state"

given() {
  echo "target-libc.sh: $*" >&2
  echo "target-libc.sh: give libc6:$arch with -DREVLIST_TARGET_LIBC6=PATH, as a .deb or a folder it is unpacked in (dpkg-deb -R)" >&2
  exit 1
}

# Unpacks the .deb $1 into $dir, if it is libc6 for $arch.
unpack() {
  got="$(dpkg-deb -f "$1" Package):$(dpkg-deb -f "$1" Architecture)"
  [ "$got" = "libc6:$arch" ] || given "$1 is $got, not libc6:$arch"
  dpkg-deb -R "$1" "$dir"
}

case $source in
  "") ;;
  *.deb)
    [ -f "$source" ] || given "$source is not there"
    unpack "$source"
    exit 0
    ;;
  *)
    [ -f "$source/DEBIAN/symbols" ] || given "$source holds no DEBIAN/symbols: not libc6 unpacked with dpkg-deb -R"
    ln -s "$(cd "$source" && pwd)" "$dir"
    exit 0
    ;;
esac

mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
: >"$state/status"
set -- -q -o APT::Architecture="$arch" -o APT::Architectures="$arch" \
  -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
  -o Dir::State::status="$state/status" -o Acquire::Languages=none
# As root apt would hand the download to its own user, who cannot write here.
[ "$(id -u)" -ne 0 ] || set -- "$@" -o APT::Sandbox::User=root
apt-get "$@" update >"$state/update.log" 2>&1 ||
  { cat "$state/update.log" >&2; given "apt-get update for $arch failed (above): it downloads libc6:$arch"; }
(cd "$state" && apt-get "$@" download "libc6:$arch") ||
  given "apt-get download libc6:$arch failed"
unpack "$state"/libc6_*.deb
rm -rf "$state"
