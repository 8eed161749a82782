#!/bin/sh
# Makes one package of the build with cpack, installs or unpacks it in a
# scratch directory, checks what it holds, and runs the program from it.
# Usage: package.sh deb|tgz CPACK CONFIG DIR TRANSCRIPT
#        package.sh zip CPACK CONFIG DIR WINE
set -eu
kind=$1 cpack=$2 config=$3 dir=$4 last=$5

fail() { echo "$*" >&2; exit 1; }

rm -rf "$dir"
mkdir -p "$dir/unpacked"
generator=$(echo "$kind" | tr a-z A-Z)
"$cpack" -G "$generator" --config "$config" -B "$dir" >"$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log" >&2; fail "cpack -G $generator failed"; }
case $kind in tgz) suffix=tar.gz ;; *) suffix=$kind ;; esac
package=$(ls "$dir"/*."$suffix" 2>/dev/null || true)
[ -n "$package" ] || fail "cpack made no .$suffix in $dir"
echo "package: $(basename "$package")"

# The transcript written by a run with standard input at its end, byte for byte.
check_run() {
  out=$dir/out
  status=0
  "$@" </dev/null >"$out" 2>"$dir/err" || status=$?
  [ "$status" -eq 0 ] || { cat "$dir/err" >&2; fail "$* ended with exit status $status"; }
  cmp "$last" "$out" || fail "$* wrote another transcript"
  echo "ran $*: the transcript, exit status 0"
}

case $kind in
  deb)
    for field in Package Version Architecture Depends; do
      echo "$field: $(dpkg-deb -f "$package" "$field")"
    done
    [ "$(dpkg-deb -f "$package" Package)" = revlist ] || fail "the package is not named revlist"
    [ "$(dpkg-deb -f "$package" Architecture)" = "$(dpkg --print-architecture)" ] ||
      fail "the package is not for $(dpkg --print-architecture)"
    dpkg-deb -f "$package" Depends | grep -q 'libc6' || fail "Depends does not name libc6"
    # dpkg itself installs it, into a root of its own.
    root=$dir/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-not-root --force-depends --log=/dev/null \
      -i "$package" >"$dir/dpkg.log" 2>&1 ||
      { cat "$dir/dpkg.log" >&2; fail "dpkg -i failed"; }
    dpkg --root="$root" -L revlist | grep -qx /usr/bin/revlist ||
      fail "dpkg did not install /usr/bin/revlist"
    check_run "$root/usr/bin/revlist"
    ;;
  tgz)
    tar -xzf "$package" -C "$dir/unpacked"
    program=$(find "$dir/unpacked" -path '*/bin/revlist' -type f)
    [ -n "$program" ] || fail "no bin/revlist in $(basename "$package")"
    check_run "$program"
    ;;
  zip)
    (cd "$dir/unpacked" && "${cpack%cpack}cmake" -E tar xf "$package")
    top=$(find "$dir/unpacked" -mindepth 1 -maxdepth 1 -type d)
    [ -f "$top/revlist.exe" ] || fail "no revlist.exe at the top of the zip"
    [ -f "$top/README.txt" ] || fail "no README.txt beside revlist.exe"
    grep -q 'revlist.exe' "$top/README.txt" || fail "README.txt does not say how to run revlist.exe"
    cr=$(printf '\r')
    grep -q "$cr\$" "$top/README.txt" || fail "README.txt has no CR LF line ends"
    status=0
    "$last" "$top/revlist.exe" </dev/null >"$dir/out" 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || fail "revlist.exe under Wine ended with exit status $status"
    grep -q 'ABCDEFGHIJ' "$dir/out" && grep -q 'JIHGFEDCBA' "$dir/out" ||
      fail "revlist.exe under Wine did not write both lists"
    echo "ran revlist.exe from the zip under Wine: both lists, exit status 0"
    ;;
  *) fail "unknown package kind $kind" ;;
esac
