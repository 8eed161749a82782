#!/bin/sh
# The packages, as a packager, a user and a distribution meet them.
# Usage: package.sh deb|tgz CPACK CONFIG DIR TRANSCRIPT
#            cpack makes the package under umask 077; it is installed with
#            dpkg into a scratch root, or unpacked, its contents checked and
#            the program run from it
#        package.sh other-user CPACK CONFIG DIR TRANSCRIPT
#            the .tar.gz made under umask 077, unpacked by root, run by nobody
#        package.sh lintian CPACK CONFIG DIR
#            lintian on the .deb: no error or warning but the maintainer's
#        package.sh needs-tools CPACK CONFIG DIR
#            cpack stops, naming dpkg-shlibdeps, where it is not installed
#        package.sh zip CPACK CONFIG DIR WINE
#        package.sh manual-page PAGE
#            man and groff render it without a warning, in UTF-8 and ASCII
#        package.sh reproducible SOURCE DIR PRESET
#            tools/package in two clones of SOURCE's commit, in two folders,
#            under umask 022 and 077: the same bytes
set -eu
kind=$1

fail() { echo "$*" >&2; exit 1; }

# make GENERATOR: cpack makes one package into $dir under umask 077, the
# one that spoilt the packages' directories; sets $package.
make_package() {
  rm -rf "$dir"
  mkdir -p "$dir/unpacked"
  (umask 077 && "$cpack" -G "$1" --config "$config" -B "$dir" >"$dir/cpack.log" 2>&1) ||
    { cat "$dir/cpack.log" >&2; fail "cpack -G $1 failed"; }
  case $1 in TGZ) suffix=tar.gz ;; *) suffix=$(echo "$1" | tr A-Z a-z) ;; esac
  package=$(ls "$dir"/*."$suffix" 2>/dev/null || true)
  [ -n "$package" ] || fail "cpack made no .$suffix in $dir"
  echo "package: $(basename "$package")"
}

# The transcript written by a run with standard input at its end, byte for
# byte; under the emulator that REVLIST_EMULATOR names, for another processor.
check_run() {
  out=$dir/out
  status=0
  # shellcheck disable=SC2086 # the emulator's words
  ${REVLIST_EMULATOR:-} "$@" </dev/null >"$out" 2>"$dir/err" || status=$?
  [ "$status" -eq 0 ] || { cat "$dir/err" >&2; fail "$* ended with exit status $status"; }
  cmp "$last" "$out" || fail "$* wrote another transcript"
  echo "ran $*: the transcript, exit status 0"
}

# A listing in `tar -tv` form on standard input: each directory rwxr-xr-x.
check_directories() {
  awk '/^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' ||
    fail "directories in $(basename "$package") that are not rwxr-xr-x (above)"
  echo "every directory is rwxr-xr-x"
}

case $kind in
  deb)
    cpack=$2 config=$3 dir=$4 last=$5
    make_package DEB
    for field in Package Version Architecture Depends; do
      echo "$field: $(dpkg-deb -f "$package" "$field")"
    done
    [ "$(dpkg-deb -f "$package" Package)" = revlist ] || fail "the package is not named revlist"
    # This machine's, or the one a cross build names.
    architecture=${REVLIST_DEBIAN_ARCHITECTURE:-$(dpkg --print-architecture)}
    [ "$(dpkg-deb -f "$package" Architecture)" = "$architecture" ] ||
      fail "the package is not for $architecture"
    dpkg-deb -f "$package" Depends | grep -q 'libc6' || fail "Depends does not name libc6"
    dpkg-deb -c "$package" | check_directories
    # dpkg itself installs it, into a root of its own.
    root=$dir/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-not-root --force-depends --force-architecture --log=/dev/null \
      -i "$package" >"$dir/dpkg.log" 2>&1 ||
      { cat "$dir/dpkg.log" >&2; fail "dpkg -i failed"; }
    for path in /usr/bin/revlist /usr/share/man/man1/revlist.1.gz \
      /usr/share/doc/revlist/copyright /usr/share/doc/revlist/changelog.gz; do
      dpkg --root="$root" -L revlist | grep -qx "$path" || fail "dpkg did not install $path"
    done
    echo "installed: the program, its manual page, copyright and changelog"
    check_run "$root/usr/bin/revlist"
    ;;
  tgz)
    cpack=$2 config=$3 dir=$4 last=$5
    make_package TGZ
    listing=$dir/listing
    tar -tvzf "$package" >"$listing"
    top=$(basename "$package" .tar.gz)
    head -n 1 "$listing" | grep -q "^d.* $top/\$" || fail "the first entry is not the folder $top/"
    for path in bin/revlist share/man/man1/revlist.1.gz README LICENSE; do
      grep -q "^-.* $top/$path\$" "$listing" || fail "no $top/$path in $(basename "$package")"
    done
    grep -v " $top/" "$listing" && fail "entries outside $top/ (above)"
    echo "$top/ holds the program, its manual page, README and LICENSE"
    check_directories <"$listing"
    tar -xzf "$package" -C "$dir/unpacked"
    check_run "$dir/unpacked/$top/bin/revlist"
    ;;
  other-user)
    cpack=$2 config=$3 dir=$4 last=$5
    [ "$(id -u)" -eq 0 ] || { echo "SKIPPED: not run as root, which unpacks the .tar.gz"; exit 0; }
    command -v setpriv >/dev/null ||
      { echo "SKIPPED: setpriv (util-linux) is not installed"; exit 0; }
    make_package TGZ
    # Somewhere every user can reach, as /opt is.
    opt=$(mktemp -d /tmp/revlist-opt.XXXXXX)
    trap 'rm -rf "$opt"' EXIT
    chmod 755 "$opt"
    (umask 077 && tar -xzf "$package" -C "$opt")
    program=$opt/$(basename "$package" .tar.gz)/bin/revlist
    # A shell started as nobody runs it, as that user's shell would: here
    # setpriv's own exec of it got through folders that nobody cannot open.
    (cd / && check_run setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
      /bin/sh -c 'exec "$0"' "$program")
    ;;
  lintian)
    cpack=$2 config=$3 dir=$4
    make_package DEB
    # lintian's exit status is 2 for an error among its tags; other than
    # that and 0 (1, say), it could not check the package.
    status=0
    lintian --pedantic --display-info "$package" >"$dir/lintian.log" 2>&1 || status=$?
    cat "$dir/lintian.log"
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "lintian ended with exit status $status"
    # The maintainer's address is the packager's to give: the default's
    # tags, and only those, may stay.
    address=$(dpkg-deb -f "$package" Maintainer | sed 's/.*<\(.*\)>.*/\1/')
    grep '^[EW]: ' "$dir/lintian.log" |
      grep -v "^E: revlist: bogus-mail-host\(-in-debian-changelog\)\? .*$address" >"$dir/tags" || true
    [ ! -s "$dir/tags" ] || { cat "$dir/tags" >&2; fail "lintian: errors or warnings (above)"; }
    echo "lintian: no error or warning but the maintainer address's"
    ;;
  needs-tools)
    cpack=$2 config=$3 dir=$4
    # A PATH with all that the .deb needs but dpkg-shlibdeps, and no system
    # folder that cpack looks in of its own accord.
    bin=$dir/bin
    rm -rf "$dir"
    mkdir -p "$bin"
    for tool in dpkg file; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
    status=0
    PATH=$bin "$cpack" -G DEB --config "$config" -B "$dir/out" \
      -D "CMAKE_IGNORE_PATH=/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin" \
      >"$dir/cpack.log" 2>&1 || status=$?
    cat "$dir/cpack.log"
    [ "$status" -ne 0 ] || fail "cpack ended with exit status 0 without dpkg-shlibdeps"
    grep -q "dpkg-shlibdeps is not installed" "$dir/cpack.log" ||
      fail "cpack's failure does not name dpkg-shlibdeps"
    ls "$dir"/out/*.deb >/dev/null 2>&1 && fail "cpack made a .deb without dpkg-shlibdeps"
    echo "cpack stopped, naming dpkg-shlibdeps, and made no .deb"
    ;;
  zip)
    cpack=$2 config=$3 dir=$4 last=$5
    make_package ZIP
    (cd "$dir/unpacked" && "${cpack%cpack}cmake" -E tar xf "$package")
    top=$(find "$dir/unpacked" -mindepth 1 -maxdepth 1 -type d)
    [ -f "$top/revlist.exe" ] || fail "no revlist.exe at the top of the zip"
    cr=$(printf '\r')
    for text in README.txt LICENSE.txt; do
      [ -f "$top/$text" ] || fail "no $text beside revlist.exe"
      grep -q "$cr\$" "$top/$text" || fail "$text has no CR LF line ends"
    done
    grep -q 'revlist.exe' "$top/README.txt" || fail "README.txt does not say how to run revlist.exe"
    grep -q 'MIT License' "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
    status=0
    "$last" "$top/revlist.exe" </dev/null >"$dir/out" 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || fail "revlist.exe under Wine ended with exit status $status"
    grep -q 'ABCDEFGHIJ' "$dir/out" && grep -q 'JIHGFEDCBA' "$dir/out" ||
      fail "revlist.exe under Wine did not write both lists"
    echo "ran revlist.exe from the zip under Wine: both lists, exit status 0"
    ;;
  manual-page)
    page=$2
    # man as users run it, in a UTF-8 locale and in the C locale (ASCII),
    # and groff itself: not a warning, and every section there.
    for render in "env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l $page" \
      "env LC_ALL=C MANWIDTH=80 man --warnings -l $page" \
      "groff -ww -man -Tutf8 $page" "groff -ww -man -Tascii $page"; do
      out=$($render 2>&1 >/dev/null) || fail "$render failed: $out"
      [ -z "$out" ] || fail "$render warns: $out"
      # Bold and underline as overstrikes (groff 1.22) or as SGR escapes
      # (groff 1.23, Debian 13) are taken off, leaving the text.
      text=$($render 2>/dev/null | sed -e 's/.\x08//g' -e 's/\x1b\[[0-9;]*m//g')
      for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
        printf '%s\n' "$text" | grep -q "^$heading\$" || fail "$render: no $heading section"
      done
      for words in JIHGFEDCBA LC_CTYPE "cannot write to standard output" "stty sane" SIGKILL; do
        printf '%s\n' "$text" | grep -q "$words" || fail "$render does not say $words"
      done
      echo "rendered without a warning: $render"
    done
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q 'Реверсированное содержимое списка: JIHGFEDCBA' ||
      fail "man in C.UTF-8 does not show the last line in Cyrillic"
    ;;
  reproducible)
    source=$2 dir=$3 preset=$4
    rm -rf "$dir"
    mkdir -p "$dir/b/one/more"
    first=$dir/a second=$dir/b/one/more/clone
    for clone in "$first" "$second"; do
      git clone --quiet --no-hardlinks "$source" "$clone" || fail "git clone $source failed"
    done
    echo "commit: $(git -C "$first" log -1 --format='%h %ci')"
    (umask 022 && "$first/tools/package" "$preset") >"$dir/first.log" 2>&1 ||
      { cat "$dir/first.log" >&2; fail "tools/package $preset failed in $first"; }
    (umask 077 && "$second/tools/package" "$preset") >"$dir/second.log" 2>&1 ||
      { cat "$dir/second.log" >&2; fail "tools/package $preset failed in $second"; }
    made=$(cd "$first/build/$preset/packages" && ls ./*.deb ./*.tar.gz ./*.zip 2>/dev/null || true)
    [ -n "$made" ] || fail "tools/package $preset made no package"
    for package in $made; do
      cmp "$first/build/$preset/packages/$package" "$second/build/$preset/packages/$package" ||
        fail "$package differs between $first (umask 022) and $second (umask 077)"
      echo "the same bytes in both: ${package#./}"
    done
    rm -rf "$dir"
    ;;
  *) fail "unknown kind $kind" ;;
esac
