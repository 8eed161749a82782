#!/bin/sh
# The packages, as a packager, a user and a distribution meet them.
# Usage: package.sh deb|tgz CPACK CONFIG DIR TRANSCRIPT
#            cpack makes the package under umask 077; it is installed with
#            dpkg into a scratch root, or unpacked, its contents checked and
#            the program run from it; the .deb's libc6 floor checked against
#            every glibc version the program needs
#        package.sh other-user CPACK CONFIG DIR TRANSCRIPT
#            the .tar.gz made under umask 077, unpacked by root, run by nobody
#        package.sh hardening CPACK CONFIG DIR
#            the .deb's program has every hardening feature (hardening-check)
#        package.sh lintian CPACK CONFIG DIR hardened|unhardened
#            lintian --pedantic -I -E on the .deb: no tag but the maintainer's
#            (and, unhardened, the hardening's)
#        package.sh needs-tools CPACK CONFIG DIR SOURCE
#            cpack stops, naming the tool, where one that the .deb needs is
#            missing; so does tools/package without fakeroot, when not root
#        package.sh zip CPACK CONFIG DIR WINE
#        package.sh manual-page PAGE
#            man, groff and mandoc render it without a warning
#        package.sh reproducible SOURCE DIR PRESET
#            tools/package in two copies of SOURCE's commit, in two folders
#            outside it, under umask 022 and 077, by root and by another user:
#            the same bytes, every archive entry root's; for a Linux preset,
#            the glibc floor of its .deb. Without the network, a preset whose
#            build downloads the target's C library is a skip.
#        package.sh oldest-debian CPACK CONFIG DIR TRANSCRIPT ROOTS RELEASE ARCH
#            a download where users are: in a fresh root of the Debian
#            RELEASE (a copy of one kept in ROOTS), the .tar.gz's program
#            writes the transcript in C.UTF-8, ru_RU.UTF-8 and ru_RU.KOI8-R,
#            and the .deb installs with apt, runs and is purged; for another
#            processor than this one, under qemu-user with that release's C
#            library for ARCH. The glibc floor that the program needs is
#            its .deb's, its README's, and no more than BUILDING.md's
#        package.sh source SOURCE DIR TRANSCRIPT
#            tools/package source: one archive, the same bytes each time
#            (under umask 077 and 000, a second apart), the commit's tracked
#            files in revlist-VERSION/ at the commit's time, rw-r--r-- or
#            (git's executables and the folders) rwxr-xr-x, and no time in
#            its gzip header; unpacked without .git, it builds, runs and
#            packages
#        package.sh distribution SOURCE DIR
#            a distribution's rebuild (CMAKE_BUILD_TYPE None, dpkg-buildflags
#            with hardening=+all) builds through a warning that the project's
#            flags do not give, and gets every hardening feature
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
  cmp "$transcript" "$out" || fail "$* wrote another transcript"
  echo "ran $*: the transcript, exit status 0"
}

# A listing in `tar -tv` form on standard input: each directory rwxr-xr-x.
check_directories() {
  awk '/^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' ||
    fail "directories in $(basename "$package") that are not rwxr-xr-x (above)"
  echo "every directory is rwxr-xr-x"
}

# glibc_needs PROGRAM: each glibc version that PROGRAM needs, one a line;
# one that is no release's number as unknown:NAME.
glibc_needs() {
  readelf -V -W "$1" | sed -n '/Version needs section/,$ s/.*Name: GLIBC_\([^ ]*\).*/\1/p' |
    while read -r version; do
      case $version in
        [0-9]*) echo "$version" ;;
        *) echo "unknown:GLIBC_$version" ;;
      esac
    done | sort -u -V
}

# check_glibc_floor PROGRAM PACKAGE [LIBC6]: every glibc version that
# PROGRAM needs is at most the libc6 version that the .deb PACKAGE depends
# on, which this system, where it was built, has; or, built for another
# processor, the target's libc6 that the build unpacked into LIBC6.
check_glibc_floor() {
  floor=$(dpkg-deb -f "$2" Depends | tr ',' '\n' | sed -n 's/^ *libc6 (>= \([^)]*\))$/\1/p')
  [ -n "$floor" ] || fail "Depends names no version of libc6: $(dpkg-deb -f "$2" Depends)"
  needs=$(glibc_needs "$1")
  [ -n "$needs" ] || fail "readelf shows no glibc version that $1 needs"
  for version in $needs; do
    case $version in unknown:*) fail "$1 needs ${version#unknown:}, of no glibc release known here" ;; esac
    dpkg --compare-versions "$version" le "$floor" ||
      fail "$1 needs glibc $version, but $(basename "$2") depends on libc6 (>= $floor)"
  done
  if [ -n "${3:-}" ]; then
    system=$(sed -n 's/^Version: //p' "$3/DEBIAN/control")
  else
    system=$(dpkg-query -W -f '${Version}' libc6)
  fi
  dpkg --compare-versions "$floor" le "$system" ||
    fail "$(basename "$2") depends on libc6 (>= $floor), newer than this system's $system"
  echo "libc6 (>= $floor) covers every glibc version the program needs:" $needs
}

# check_hardening PROGRAM [UNSTRIPPED]: hardening-check finds every feature
# in PROGRAM. Control-flow protection it finds only where every object
# linked in has it, which Debian 12's C start files do not: on x86 it is
# read from UNSTRIPPED, the same program with its symbols, whose main must
# start with endbr64; without UNSTRIPPED it is not asked for. Branch
# protection (BTI and PAC), which hardening-check from Debian 13 on asks
# for, is found so too, and Debian 11's start files (the downloads') lack
# it: it is not asked for either, and branch_protection holds the arm64
# build's own objects to it (tests/branch-protection.sh).
check_hardening() {
  not_asked=--nocfprotection
  if hardening-check --help 2>&1 | grep -q -- --nobranchprotection; then
    not_asked="$not_asked --nobranchprotection"
  fi
  # The processor is PROGRAM's, which a cross build's is not this machine's.
  machine=$(readelf -h "$1" | sed -n 's/^ *Machine: *//p')
  # shellcheck disable=SC2086 # two options, or one
  hardening-check $not_asked "$1" >"$dir/hardening.log" 2>&1 ||
    { cat "$dir/hardening.log" >&2; fail "hardening-check: a feature is missing (above)"; }
  cat "$dir/hardening.log"
  [ $# -eq 2 ] || return 0
  case $machine in
    *X86-64* | *80386*)
      objdump -d --disassemble=main "$2" | grep -A1 '<main>:' | grep -q endbr ||
        fail "main in $2 does not start with endbr64: not built with -fcf-protection"
      echo "main starts with endbr64 (-fcf-protection)"
      ;;
  esac
}

# check_root_owned ARCHIVE: every entry of the .tar.gz ARCHIVE is root's.
check_root_owned() {
  tar --numeric-owner -tvzf "$1" | awk '$2 != "0/0" { print; bad = 1 } END { exit bad }' ||
    fail "entries of $(basename "$1") that are not owned by 0/0 (above)"
  echo "every entry of $(basename "$1") is owned by 0/0"
}

# copy_source SOURCE COPY: a clone of SOURCE's commit, or where SOURCE is no
# clone (an unpacked source archive) a copy of it without a build tree: not
# the presets' build/, nor any other folder that holds a CMakeCache.txt, as
# a distribution's obj-ARCH/ does, in which this test may itself be running.
# Either way the copy holds no build tree.
copy_source() {
  if [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$1" && pwd -P)" ]; then
    git clone --quiet --no-hardlinks "$1" "$2" || fail "git clone $1 failed"
  else
    mkdir -p "$2" && (cd "$1" && tar -cf - --exclude=./build --exclude-tag-all=CMakeCache.txt .) |
      (cd "$2" && tar -xf -) || fail "copying $1 failed"
  fi
  built=$(cd "$2" && find . -name CMakeCache.txt | head -n 1)
  [ -z "$built" ] || fail "the copy of $1 holds a build tree: $built"
}

# scratch NAME: a new folder for copies of the source, outside it, in /tmp
# (not TMPDIR, which may be a private one) where another user can reach it
# (rwx--x--x), which goes when the test ends; sets $scratch.
scratch() {
  scratch=$(mktemp -d "/tmp/revlist-$1.XXXXXX") || fail "mktemp in /tmp failed"
  trap remove_scratch EXIT
  trap 'exit 143' TERM INT HUP
  chmod 711 "$scratch"
}
# remove_scratch: at the end, with the test's exit status; first the
# session that the test started (its $session), if one, which CTest would
# not end, and whose processes may take a moment to go.
remove_scratch() {
  kept=$?
  [ -z "${session:-}" ] || kill -s KILL -- "-$session" 2>/dev/null || true  # gone already, as a rule
  rm -rf "$scratch" 2>/dev/null || { sleep 2; rm -rf "$scratch"; } ||
    echo "could not remove $scratch" >&2
  exit "$kept"
}

# The user that root runs the second packer as, and a distribution's build;
# where this is not root, or setpriv is missing, there is none.
other_uid=4242
as_other_user() {
  setpriv --reuid=$other_uid --regid=$other_uid --clear-groups "$@"
}
can_be_other_user() { [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; }

# reach_as_other_user PATH: the other user can read PATH, or the test fails
# naming the outermost folder that stops it.
reach_as_other_user() {
  as_other_user test -r "$1" && return 0
  up=$1 stop=
  while [ "$up" != / ]; do
    up=$(dirname "$up")
    as_other_user test -x "$up" || stop=$up
  done
  fail "user $other_uid cannot reach $1${stop:+: $stop is $(stat -c %A "$stop")}"
}

# has_network: a default route, IPv4 or IPv6, to somewhere other than the
# loopback: without one (`unshare -n`, a build daemon) no archive can answer.
has_network() {
  awk 'NR > 1 && $2 == "00000000" && $8 == "00000000" && $1 != "lo" { found = 1 } END { exit !found }' \
    /proc/net/route 2>/dev/null && return 0
  awk '$1 == "00000000000000000000000000000000" && $2 == "00" && $10 != "lo" { found = 1 }
    END { exit !found }' /proc/net/ipv6_route 2>/dev/null
}

# standards_version: the newest Debian policy that this lintian knows, as
# a Standards-Version (4.6.2.0 is 4.6.2).
standards_version() {
  sed -n 's/.*"version" : "\([0-9.]*\)".*/\1/p' /usr/share/lintian/data/debian-policy/releases.json |
    sort -V | tail -n 1 | sed 's/\.0$//'
}

case $kind in
  deb)
    cpack=$2 config=$3 dir=$4 transcript=$5
    # In a user namespace that maps no uid 0 (`unshare --map-current-user`,
    # a user's network cut), dpkg cannot make a file root's: chown fails
    # with EINVAL, which --force-not-root does not let pass as it does EPERM.
    if [ -r /proc/self/uid_map ] &&
      ! awk '$1 <= 0 && 0 < $1 + $3 { found = 1 } END { exit !found }' /proc/self/uid_map; then
      echo "SKIPPED: in a user namespace that maps no root (uid_map:$(tr -s ' \n' ' ' </proc/self/uid_map)), dpkg cannot install the .deb"
      exit 0
    fi
    make_package DEB
    for field in Package Version Architecture Multi-Arch Depends; do
      echo "$field: $(dpkg-deb -f "$package" "$field")"
    done
    [ "$(dpkg-deb -f "$package" Package)" = revlist ] || fail "the package is not named revlist"
    # This machine's, or the one a cross build names.
    architecture=${REVLIST_DEBIAN_ARCHITECTURE:-$(dpkg --print-architecture)}
    [ "$(dpkg-deb -f "$package" Architecture)" = "$architecture" ] ||
      fail "the package is not for $architecture"
    [ "$(dpkg-deb -f "$package" Multi-Arch)" = foreign ] || fail "the package is not Multi-Arch: foreign"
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
    # copyright: the licence as Expat, its terms LICENSE's; the changelog:
    # CHANGELOG.md's items and days.
    doc=$root/usr/share/doc/revlist top=$(dirname "$0")/..
    sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$dir/terms"
    sed -n '/^Permission is hereby granted/,$p' "$top/LICENSE" | cmp -s - "$dir/terms" ||
      fail "copyright does not hold LICENSE's terms under License: Expat"
    gzip -dc "$doc/changelog.gz" >"$dir/changelog"
    [ "$(grep -c '^  \* ' "$dir/changelog")" -eq "$(grep -c '^- ' "$top/CHANGELOG.md")" ] ||
      fail "the changelog's items are not CHANGELOG.md's"
    days=$(sed -n 's/^ -- .*>  //p' "$dir/changelog" | while read -r day; do date -u -d "$day" +%F; done)
    [ "$days" = "$(sed -n 's/^## [^ ]* (\([0-9-]*\)).*/\1/p' "$top/CHANGELOG.md")" ] ||
      fail "the changelog's days are not CHANGELOG.md's: $days"
    echo "copyright holds LICENSE's terms; the changelog CHANGELOG.md's items and days"
    check_glibc_floor "$root/usr/bin/revlist" "$package" "${REVLIST_TARGET_LIBC:-}"
    check_run "$root/usr/bin/revlist"
    ;;
  tgz)
    cpack=$2 config=$3 dir=$4 transcript=$5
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
    cpack=$2 config=$3 dir=$4 transcript=$5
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
  hardening)
    cpack=$2 config=$3 dir=$4
    make_package DEB
    dpkg-deb -x "$package" "$dir/unpacked"
    check_hardening "$dir/unpacked/usr/bin/revlist" "$(dirname "$config")/revlist"
    ;;
  lintian)
    cpack=$2 config=$3 dir=$4 hardened=$5
    make_package DEB
    # lintian's exit status is 2 for an error among its tags; other than
    # that and 0 (1, say), it could not check the package.
    status=0
    lintian --pedantic --display-info --display-experimental "$package" >"$dir/lintian.log" 2>&1 ||
      status=$?
    cat "$dir/lintian.log"
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "lintian ended with exit status $status"
    # The maintainer's address is the packager's to give: the default's
    # tags, and only those, may stay.
    address=$(dpkg-deb -f "$package" Maintainer | sed 's/.*<\(.*\)>.*/\1/')
    # A build that is not hardened (Debug, as the sanitizers') has lintian's
    # hardening tags too.
    unhardened='^$'
    [ "$hardened" = hardened ] || unhardened='^I: revlist: hardening-no-'
    grep '^[EWIPX]: ' "$dir/lintian.log" |
      grep -v "^E: revlist: bogus-mail-host\(-in-debian-changelog\)\? .*$address" |
      grep -v "$unhardened" >"$dir/tags.all" || true
    # A misspelling in the program that is none of its own words is in a
    # runtime linked in (Debian 11's libstdc++, in the downloads).
    : >"$dir/tags"
    while IFS= read -r tag; do
      case $tag in
        "X: revlist: spelling-error-in-binary "*)
          word=$(echo "$tag" | cut -d' ' -f4)
          if ! grep -rqiw -- "$word" "$(dirname "$0")/../src"; then
            echo "not the program's own words, left to the runtime's makers: $tag"
            continue
          fi
          ;;
      esac
      echo "$tag" >>"$dir/tags"
    done <"$dir/tags.all"
    [ ! -s "$dir/tags" ] || { cat "$dir/tags" >&2; fail "lintian: tags (above)"; }
    echo "lintian --pedantic -I -E: no tag but the maintainer address's"
    ;;
  needs-tools)
    cpack=$2 config=$3 dir=$4 source=$5
    rm -rf "$dir"
    # Each tool that the .deb needs, missing in turn: cpack stops, naming it,
    # and makes no .deb. dpkg-shlibdeps is left out of a PATH with all else
    # that the .deb needs, and no system folder that cpack looks in of its
    # own accord; binutils' tools, which the build found, are named gone.
    for case in "dpkg-shlibdeps:dpkg-shlibdeps is not installed" \
      "readelf:readelf (binutils) is not installed" "objcopy:objcopy (binutils) is not installed"; do
      tool=${case%%:*} message=${case#*:}
      out=$dir/$tool
      mkdir -p "$out/bin"
      ln -s "$(command -v dpkg)" "$out/bin/dpkg"
      set -- -D "CMAKE_IGNORE_PATH=/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin"
      case $tool in
        dpkg-shlibdeps) ;;
        *) ln -s "$(command -v dpkg-shlibdeps)" "$out/bin/dpkg-shlibdeps"
           set -- "$@" -D "CPACK_REVLIST_$(echo "$tool" | tr a-z A-Z)=$out/gone/$tool" ;;
      esac
      status=0
      PATH=$out/bin "$cpack" -G DEB --config "$config" -B "$out/packages" "$@" \
        >"$out/cpack.log" 2>&1 || status=$?
      [ "$status" -ne 0 ] || { cat "$out/cpack.log"; fail "cpack ended with exit status 0 without $tool"; }
      grep -q "$message" "$out/cpack.log" ||
        { cat "$out/cpack.log"; fail "cpack's failure does not say: $message"; }
      ls "$out"/packages/*.deb >/dev/null 2>&1 && fail "cpack made a .deb without $tool"
      echo "without $tool, cpack stopped, saying \"$message\", and made no .deb"
    done
    # tools/package, run by a user other than root, without fakeroot: it
    # stops before it builds, naming fakeroot.
    # That user runs a copy of it outside the source, which may be in a
    # folder that only root can open (/root).
    if can_be_other_user; then
      scratch needs-tools
      mkdir -p "$scratch/bin" "$scratch/tools"
      for tool in dirname id; do ln -s "$(command -v "$tool")" "$scratch/bin/$tool"; done
      cp "$source/tools/package" "$scratch/tools/package"
      chmod -R go+rX "$scratch"
      reach_as_other_user "$scratch/tools/package"
      status=0
      (cd / && SOURCE_DATE_EPOCH=1 PATH=$scratch/bin "$(command -v setpriv)" --reuid=$other_uid \
        --regid=$other_uid --clear-groups "$scratch/tools/package" release) >"$dir/fakeroot.log" 2>&1 ||
        status=$?
      [ "$status" -ne 0 ] || fail "tools/package ended with exit status 0 without fakeroot"
      grep -q "fakeroot is not installed" "$dir/fakeroot.log" ||
        { cat "$dir/fakeroot.log"; fail "tools/package's failure does not name fakeroot"; }
      echo "without fakeroot, tools/package run by user $other_uid stopped, naming it"
    else
      echo "not run as root (or without setpriv): tools/package's need of fakeroot not tried"
    fi
    ;;
  zip)
    cpack=$2 config=$3 dir=$4 wine=$5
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
    "$wine" "$top/revlist.exe" </dev/null >"$dir/out" 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || fail "revlist.exe under Wine ended with exit status $status"
    grep -q 'ABCDEFGHIJ' "$dir/out" && grep -q 'JIHGFEDCBA' "$dir/out" ||
      fail "revlist.exe under Wine did not write both lists"
    echo "ran revlist.exe from the zip under Wine: both lists, exit status 0"
    ;;
  manual-page)
    page=$2
    # man as users run it, in a UTF-8 locale and in the C locale (ASCII),
    # groff itself, its style checks (groff 1.23 and later), and mandoc, as
    # macOS and the BSDs render it: not a warning, and every section there.
    for render in "env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l $page" \
      "env LC_ALL=C MANWIDTH=80 man --warnings -l $page" \
      "groff -ww -man -Tutf8 $page" "groff -ww -man -Tascii $page" \
      "groff -ww -rCHECKSTYLE=10 -man -Tutf8 $page" "mandoc -W warning -T utf8 $page"; do
      out=$($render 2>&1 >/dev/null) || fail "$render failed: $out"
      [ -z "$out" ] || fail "$render warns: $out"
      # Bold and underline as overstrikes (groff 1.22) or as SGR escapes
      # (groff 1.23, Debian 13) are taken off, leaving the text; mandoc
      # writes an escaped space as a no-break space.
      text=$($render 2>/dev/null | sed -e 's/.\x08//g' -e 's/\x1b\[[0-9;]*m//g' -e 's/\xc2\xa0/ /g')
      for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
        printf '%s\n' "$text" | grep -q "^$heading\$" || fail "$render: no $heading section"
      done
      for words in JIHGFEDCBA LC_CTYPE "cannot write to standard output" "stty sane" SIGKILL; do
        printf '%s\n' "$text" | grep -q "$words" || fail "$render does not say $words"
      done
      case $render in
        *C.UTF-8* | *utf8*)
          printf '%s\n' "$text" | grep -q 'Реверсированное содержимое списка: JIHGFEDCBA' ||
            fail "$render does not show the last line in Cyrillic"
          ;;
      esac
      echo "rendered without a warning: $render"
    done
    lint=$(mandoc -T lint -W all "$page" 2>&1) || fail "mandoc -T lint: $lint"
    [ -z "$lint" ] || fail "mandoc -T lint: $lint"
    # groff 1.22 has no style checks: what groff 1.23's reports here, by hand.
    if grep -n '^$' "$page"; then fail "blank lines in $page (above): groff 1.23's CHECKSTYLE reports them"; fi
    echo "mandoc -T lint -W all: nothing; no blank line"
    ;;
  reproducible)
    source=$2 dir=$3 preset=$4
    rm -rf "$dir"
    mkdir -p "$dir"
    # Both copies outside the source, which may hold this build (obj-ARCH/),
    # and where the other user can reach the second.
    scratch reproducible
    mkdir -p "$scratch/b/one/more"
    first=$scratch/a second=$scratch/b/one/more/clone
    for copy in "$first" "$second"; do copy_source "$source" "$copy"; done
    # The downloads' Debian root (cmake/oldest-debian.cmake), made by the
    # first and read by the second, wherever the caller keeps its own.
    export REVLIST_ROOTS="$scratch/roots"
    # The packages alone: the preset's tests and GoogleTest, which go in no
    # package, are not built in either copy.
    packages_only=-DBUILD_TESTING=OFF
    # Without the network, a preset whose configure step makes a Debian root
    # (cmake/debian-root.sh), or whose build downloads the target's C
    # library (cmake/target-libc.sh), cannot be made.
    if ! has_network; then
      if ! cmake -S "$first" --preset "$preset" "$packages_only" >"$dir/configure.log" 2>&1; then
        grep -q "debian-root.sh could not make" "$dir/configure.log" ||
          { cat "$dir/configure.log" >&2; fail "cmake --preset $preset failed in $first"; }
        echo "SKIPPED: no network (no default route), and the configure step of $preset makes a Debian root"
        exit 0
      fi
      if grep -rqs --include='*.make' --include=build.ninja target-libc.sh "$first/build/$preset"; then
        echo "SKIPPED: no network (no default route), and the build of $preset downloads the target's C library"
        exit 0
      fi
    fi
    if [ -d "$first/.git" ]; then
      echo "commit: $(git -C "$first" log -1 --format='%h %ci')"
    else
      echo "not a clone: the packages take the time of its files"
    fi
    # The second packs as a user of its own, where root runs this.
    packer=
    if can_be_other_user; then
      chown -R $other_uid:$other_uid "$second"
      reach_as_other_user "$second/tools/package"
      packer="setpriv --reuid=$other_uid --regid=$other_uid --clear-groups env HOME=$second"
      who="user $other_uid"
    else
      who="user $(id -u), as the first: not root, so no other user to pack as"
    fi
    # The first with descriptors 3 to 8 left open by its caller, as CTest
    # 3.31 leaves some: what the build runs must not count on free ones.
    (umask 022 && exec 3</dev/null 4</dev/null 5</dev/null 6</dev/null 7</dev/null 8</dev/null &&
      cmake -S "$first" --preset "$preset" "$packages_only" &&
      "$first/tools/package" "$preset") >"$dir/first.log" 2>&1 ||
      { cat "$dir/first.log" >&2; fail "tools/package $preset failed in $first"; }
    (umask 077 && cd / && $packer cmake -S "$second" --preset "$preset" "$packages_only" &&
      $packer "$second/tools/package" "$preset") >"$dir/second.log" 2>&1 ||
      { cat "$dir/second.log" >&2; fail "tools/package $preset failed in $second"; }
    made=$(cd "$first/build/$preset/packages" && ls ./*.deb ./*.tar.gz ./*.zip 2>/dev/null || true)
    [ -n "$made" ] || fail "tools/package $preset made no package"
    for package in $made; do
      cmp "$first/build/$preset/packages/$package" "$second/build/$preset/packages/$package" ||
        fail "$package differs between $first (root's, umask 022) and $second ($who, umask 077)"
      echo "the same bytes in both: ${package#./}, packed by root and by $who"
      case $package in *.tar.gz) check_root_owned "$first/build/$preset/packages/$package" ;; esac
    done
    # What the program needs of the C library: the .deb says it (the
    # downloads' own test, oldest-debian, holds the documents to it).
    for package in $made; do
      package=$first/build/$preset/packages/${package#./}
      case $package in
        *.deb)
          mkdir -p "$dir/deb" && dpkg-deb -x "$package" "$dir/deb"
          libc6=$first/build/$preset/target-libc6  # a build for another processor's
          [ -d "$libc6" ] || libc6=
          check_glibc_floor "$dir/deb/usr/bin/revlist" "$package" "$libc6"
          ;;
      esac
    done
    rm -rf "$dir"
    ;;
  oldest-debian)
    cpack=$2 config=$3 dir=$4 transcript=$5 roots=$6 release=$7 architecture=$8
    top=$(cd "$(dirname "$0")/.." && pwd)
    [ "$(id -u)" -eq 0 ] ||
      { echo "SKIPPED: not run as root: installing a package into a Debian $release root needs chroot"; exit 0; }
    host=$(dpkg --print-architecture)
    architectures=$host packages=locales runner=
    if [ "$architecture" != "$host" ]; then
      architectures=$host,$architecture packages="locales libc6:$architecture"
      # A qemu linked statically, which runs in the root as it is.
      set -- ${REVLIST_EMULATOR:-}
      [ $# -gt 0 ] || fail "REVLIST_EMULATOR names no qemu for $architecture"
      runner=/usr/local/bin/$(basename "$1")
    fi
    # The root as a user installs it; kept in ROOTS, and copied for each run.
    pristine=$roots/$release-$architecture-user
    # shellcheck disable=SC2086 # one word per package
    sh "$top/cmake/debian-root.sh" "$pristine" "$release" minbase "$architectures" $packages \
      >"$dir.log" 2>&1 ||
      { cat "$dir.log"; echo "SKIPPED: a Debian $release root could not be made here (above)"; exit 0; }
    base=$dir
    rm -rf "$base"
    for generator in TGZ DEB; do
      dir=$base/$generator
      make_package $generator
      eval "$(echo $generator | tr A-Z a-z)=\$package"
    done
    dir=$base root=$base/root
    cp -a "$pristine" "$root"
    [ -z "$runner" ] || cp "$1" "$root$runner"
    in_root() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
    # What the program needs of the C library: its README and its .deb say
    # it, and it is no more than BUILDING.md says of every download.
    tar -xzf "$tgz" -C "$root/opt"
    folder=$(basename "$tgz" .tar.gz)
    needs=$(glibc_needs "$root/opt/$folder/bin/revlist")
    case $needs in *unknown:*) fail "the program needs a glibc version of no release: $needs" ;; esac
    floor=$(echo "$needs" | tail -n 1)
    said=$(tr -s '\n ' '  ' <"$root/opt/$folder/README" | sed -n 's/.* needs glibc \([0-9.]*\) or later.*/\1/p')
    [ "$said" = "$floor" ] || fail "the .tar.gz's README says glibc ${said:-nothing}; its program needs $floor"
    depends=$(dpkg-deb -f "$deb" Depends)
    [ "$depends" = "libc6 (>= $floor)" ] ||
      fail "the .deb depends on $depends; its program needs glibc $floor: libc6 (>= $floor)"
    promised=$(tr -s '\n ' '  ' <"$top/BUILDING.md" |
      sed -n 's/.*every Linux download needs glibc \([0-9.]*\) or later.*/\1/p')
    [ -n "$promised" ] || fail "BUILDING.md does not say \"every Linux download needs glibc X or later\""
    dpkg --compare-versions "$floor" le "$promised" ||
      fail "the program needs glibc $floor, more than BUILDING.md's $promised"
    echo "the program needs glibc $floor, as its README and its .deb say, and BUILDING.md's $promised covers it"
    # The transcript in each locale, made as a user makes it.
    for locale in C.UTF-8 ru_RU.UTF-8 ru_RU.KOI8-R; do
      case $locale in
        C.*) ;;
        *) in_root chroot "$root" localedef -i "${locale%%.*}" -f "${locale#*.}" "$locale" ||
             fail "localedef could not make $locale in the Debian $release root" ;;
      esac
      iconv -f UTF-8 -t "${locale#*.}" "$transcript" >"$dir/expected"
      status=0
      in_root LC_ALL="$locale" chroot "$root" $runner "/opt/$folder/bin/revlist" </dev/null \
        >"$dir/out" 2>"$dir/err" || status=$?
      [ "$status" -eq 0 ] || { cat "$dir/err" >&2; fail "the .tar.gz's program ended with exit status $status in $locale"; }
      cmp "$dir/expected" "$dir/out" || fail "the .tar.gz's program wrote another transcript in $locale"
      echo "Debian $release, $locale: the .tar.gz's program wrote the transcript, exit status 0"
    done
    # apt installs the .deb, which then runs, and purges it.
    cp "$deb" "$root/tmp/"
    in_root DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y "/tmp/$(basename "$deb")" \
      >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; fail "apt-get install of the .deb failed"; }
    status=0
    in_root LC_ALL=C.UTF-8 chroot "$root" $runner /usr/bin/revlist </dev/null >"$dir/out" 2>"$dir/err" || status=$?
    [ "$status" -eq 0 ] || { cat "$dir/err" >&2; fail "the .deb's program ended with exit status $status"; }
    cmp "$transcript" "$dir/out" || fail "the .deb's program wrote another transcript"
    in_root DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get purge -y revlist >"$dir/purge.log" 2>&1 ||
      { cat "$dir/purge.log" >&2; fail "apt-get purge revlist failed"; }
    in_root chroot "$root" dpkg -s revlist >/dev/null 2>&1 && fail "revlist is still installed after the purge"
    for path in /usr/bin/revlist /usr/share/doc/revlist /usr/share/man/man1/revlist.1.gz; do
      [ ! -e "$root$path" ] || fail "$path is left after the purge"
    done
    echo "Debian $release: apt installed $(basename "$deb"), its program wrote the transcript, and apt purged it"
    rm -rf "$root"
    ;;
  source)
    source=$2 dir=$3 transcript=$4
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$source" && pwd -P)" ]; then
      # An unpacked source archive: there is no commit to make one from.
      status=0
      "$source/tools/package" source >"$dir/log" 2>&1 || status=$?
      [ "$status" -ne 0 ] && grep -q "is not a git clone" "$dir/log" ||
        { cat "$dir/log"; fail "tools/package source, outside a clone, did not stop saying so"; }
      echo "not a clone: tools/package source stops, saying so"
      exit 0
    fi
    clone=$dir/clone
    copy_source "$source" "$clone"
    archive=$clone/$(umask 077 && "$clone/tools/package" source) || fail "tools/package source failed"
    cp "$archive" "$dir/first.tar.gz"
    rm -rf "$clone/build"
    # A second later, so that a time of packing would differ.
    sleep 1
    (umask 000 && "$clone/tools/package" source >/dev/null) || fail "tools/package source failed"
    cmp "$dir/first.tar.gz" "$archive" ||
      fail "two runs of tools/package source differ (umask 077 and 000, a second apart)"
    echo "the same bytes twice, under umask 077 and 000: $(basename "$archive")"
    # From a clone that another user owns (a checkout mounted into a
    # container, say), which git refuses to read for root unless told.
    if can_be_other_user; then
      rm -rf "$clone/build"
      chown -R "$other_uid:$other_uid" "$clone"
      "$clone/tools/package" source >"$dir/other-owner.log" 2>&1 ||
        { cat "$dir/other-owner.log"; fail "tools/package source failed in a clone that user $other_uid owns"; }
      chown -R 0:0 "$clone"
      cmp "$dir/first.tar.gz" "$archive" ||
        fail "tools/package source differs in a clone that user $other_uid owns"
      echo "the same bytes from a clone that user $other_uid owns"
    fi
    # The gzip header's flags and time (bytes 3 to 7): no name, and no time,
    # where a packing time would go whatever the clock.
    header=$(od -An -tu1 -j3 -N5 "$archive" | tr -s ' ' | sed 's/^ //; s/ $//')
    [ "$header" = "0 0 0 0 0" ] ||
      fail "the gzip header records a name or a time (flags and time: $header), not nothing"
    echo "its gzip header records no name and no time"
    top=$(basename "$archive" .tar.gz)
    ls "$clone/build/source" | grep -qvx "$top.tar.gz" && fail "more than one archive in build/source"
    tar -tzf "$archive" | grep -v "^$top/" && fail "entries outside $top/ (above)"
    tar -tzf "$archive" | sed -n "s|^$top/||; /[^/]\$/p" | sort >"$dir/archived"
    git -C "$clone" ls-files | sort >"$dir/tracked"
    diff "$dir/tracked" "$dir/archived" || fail "the archive's files are not the commit's tracked files (above)"
    echo "$top/ holds the commit's $(wc -l <"$dir/tracked") tracked files, and no other"
    stamp=$(date -u -d "@$(git -C "$clone" log -1 --format=%ct)" '+%Y-%m-%d %H:%M')
    TZ=UTC tar --numeric-owner -tvzf "$archive" | awk -v t="$stamp" '$4 " " $5 != t { print; bad = 1 } END { exit bad }' ||
      fail "entries whose time is not the commit's, $stamp (above)"
    echo "every entry has the commit's time, $stamp"
    check_root_owned "$archive"
    # Unpacked by root, which takes the modes as they are: rwxr-xr-x for
    # the folders and what git records as executable, rw-r--r-- for the rest.
    git -C "$clone" ls-files -s | awk '$1 == "100755" { print $4 }' | sort >"$dir/executables"
    tar -tvzf "$archive" | awk -v top="$top/" '
      { name = $NF; sub("^" top, "", name) }
      $1 == "drwxr-xr-x" && name ~ /(^|\/)$/ { next }
      $1 == "-rwxr-xr-x" { print name > "/dev/stderr"; next }
      $1 == "-rw-r--r--" { next }
      { print "mode " $1 ": " name; bad = 1 }
      END { exit bad }' 2>"$dir/archived-executables" ||
      fail "entries whose mode is not rw-r--r-- or rwxr-xr-x (above)"
    sort -o "$dir/archived-executables" "$dir/archived-executables"
    diff "$dir/executables" "$dir/archived-executables" ||
      fail "the archive's rwxr-xr-x files are not those git records as executable (above)"
    echo "every entry is rw-r--r--, or rwxr-xr-x for the folders and git's $(wc -l <"$dir/executables") executables"
    # Unpacked anywhere, without .git: the Quick start's build and run, and
    # tools/package with an exported SOURCE_DATE_EPOCH, and without one it
    # says what it needs.
    mkdir -p "$dir/unpacked"
    tar -xzf "$archive" -C "$dir/unpacked"
    tree=$dir/unpacked/$top
    (cd "$tree" && cmake --preset release && cmake --build --preset release) >"$dir/build.log" 2>&1 ||
      { cat "$dir/build.log" >&2; fail "the Quick start's build failed in the unpacked archive"; }
    check_run "$tree/build/release/revlist"
    # The packages' time: an exported SOURCE_DATE_EPOCH (a day after the
    # commit, say), or else the files' time, the commit's.
    commit=$(git -C "$clone" log -1 --format=%ct)
    for epoch in $((commit + 86400)) ""; do
      (unset SOURCE_DATE_EPOCH; [ -z "$epoch" ] || export SOURCE_DATE_EPOCH="$epoch"
        cd / && "$tree/tools/package" release) >"$dir/package.log" 2>&1 ||
        { cat "$dir/package.log" >&2; fail "tools/package release failed in the unpacked archive"; }
      made=$(ls "$tree"/build/release/packages/*.tar.gz) && ls "$tree"/build/release/packages/*.deb >/dev/null ||
        fail "tools/package release made no .deb or .tar.gz in the unpacked archive"
      want=$(date -u -d "@${epoch:-$commit}" '+%Y-%m-%d %H:%M')
      TZ=UTC tar -tvzf "$made" | awk -v t="$want" '$4 " " $5 != t { print; bad = 1 } END { exit bad }' ||
        fail "entries of $(basename "$made") whose time is not $want (above)"
      echo "tools/package release in the unpacked archive, SOURCE_DATE_EPOCH ${epoch:-not set}: its .tar.gz's time is $want"
    done
    rm -rf "$dir"
    ;;
  distribution)
    source=$2 dir=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    # As Debian's rules would build it, and with a warning that the
    # project's flags do not give, which fires in its code, as a newer
    # compiler's would.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    newer=-Wpadded
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $newer"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    build() {  # NAME CMAKE_ARGUMENT...
      name=$1
      shift
      cmake -S "$source" -B "$dir/$name" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
        "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "$@" >"$dir/$name.log" 2>&1 &&
        cmake --build "$dir/$name" --target revlist >>"$dir/$name.log" 2>&1
    }
    build distribution || { cat "$dir/distribution.log" >&2; fail "the distribution's build failed"; }
    grep -q "warning: .*\[$newer\]" "$dir/distribution.log" ||
      fail "$newer gave no warning: the test needs one that fires"
    echo "built through $(grep -c "warning: .*\[$newer\]" "$dir/distribution.log") warnings of $newer"
    # Control-flow protection where the distribution asks for it (dpkg 1.22
    # and later, Debian 13).
    case " $cxxflags " in
      *" -fcf-protection"*) check_hardening "$dir/distribution/revlist" "$dir/distribution/revlist" ;;
      *) check_hardening "$dir/distribution/revlist"
         echo "no -fcf-protection in dpkg-buildflags' flags: not asked for" ;;
    esac
    # The presets' switch makes the warning an error, and
    # --compile-no-warning-as-error turns the switch off again.
    build errors -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
      fail "with CMAKE_COMPILE_WARNING_AS_ERROR, the warnings of $newer did not stop the build"
    # GCC's word for it, or clang's.
    grep -Eq "error: .*\[-Werror(=${newer#-W}|,$newer)\]" "$dir/errors.log" ||
      { cat "$dir/errors.log"; fail "the build with CMAKE_COMPILE_WARNING_AS_ERROR failed, but not on $newer"; }
    echo "with CMAKE_COMPILE_WARNING_AS_ERROR=ON the warnings stop the build"
    build forgiven -DCMAKE_COMPILE_WARNING_AS_ERROR=ON --compile-no-warning-as-error ||
      { cat "$dir/forgiven.log" >&2; fail "--compile-no-warning-as-error did not let the build through"; }
    echo "with --compile-no-warning-as-error too, it builds"
    rm -rf "$dir"
    ;;
  debian-rebuild)
    source=$2 dir=$3 transcript=$4
    rm -rf "$dir"
    mkdir -p "$dir"
    # The network cut, as a build daemon has it: root's own network
    # namespace, or a user's in a user namespace of its own.
    cut="unshare --net"
    [ "$(id -u)" -eq 0 ] || cut="unshare --map-current-user --net"
    $cut true 2>/dev/null ||
      { echo "SKIPPED: $cut does not run here (util-linux, and network or user namespaces)"; exit 0; }
    scratch rebuild
    mkdir -p "$scratch/build"
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
      copy_source "$source" "$scratch/clone"
      archive=$scratch/clone/$("$scratch/clone/tools/package" source) || fail "tools/package source failed"
      top=$(basename "$archive" .tar.gz)
      tar -xzf "$archive" -C "$scratch/build"
      from="$top.tar.gz, unpacked"
    else
      # An unpacked source archive is its revlist-VERSION/.
      top=$(basename "$(cd "$source" && pwd -P)")
      case $top in revlist-[0-9]*) ;; *) fail "$source is neither a clone nor an unpacked revlist-VERSION/" ;; esac
      copy_source "$source" "$scratch/build/$top"
      from="not a clone: a copy of the unpacked source archive, without its build trees"
    fi
    version=${top#revlist-} tree=$scratch/build/$top
    [ -f "$tree/CMakeLists.txt" ] || fail "no $top/ in the source archive"
    [ ! -e "$tree/debian" ] || fail "the source archive holds a debian/ of its own"
    # A packager's plain debian/: debhelper 13 and CMake, every default left
    # as it is; the upstream changelog's day, a maintainer whose address
    # lintian takes, the licence as LICENSE has it.
    mkdir -p "$tree/debian/source"
    maintainer="Rebuild Tester <rebuild@example.org>"
    cat >"$tree/debian/control" <<END
Source: revlist
Section: utils
Priority: optional
Maintainer: $maintainer
Build-Depends: debhelper-compat (= 13), cmake, libgtest-dev <!nocheck>, fakeroot <!nocheck>
Standards-Version: $(standards_version)
Rules-Requires-Root: no

Package: revlist
Architecture: any
Depends: \${shlibs:Depends}, \${misc:Depends}
Description: reverses a doubly linked list of letters under Russian labels
 A small console program that fills a list with the letters A to J, moves
 them one by one to the front of a second list, and shows each step under a
 Russian label, converted for the terminal's codeset. Then it waits for a key.
END
    printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --buildsystem=cmake\n' >"$tree/debian/rules"
    chmod 755 "$tree/debian/rules"
    echo "3.0 (quilt)" >"$tree/debian/source/format"
    day=$(date -u -R -d "@$(stat -c %Y "$tree/CMakeLists.txt")")
    printf 'revlist (%s-1) unstable; urgency=medium\n\n  * Rebuilt from the source archive.\n\n -- %s  %s\n' \
      "$version" "$maintainer" "$day" >"$tree/debian/changelog"
    {
      printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
      printf 'Upstream-Name: revlist\n\nFiles: *\n'
      printf 'Copyright: %s\n' "$(sed -n 's/^Copyright (c) //p' "$tree/LICENSE")"
      printf 'License: Expat\n'
      sed -n '/^Permission/,$ { s/^$/./; s/^/ /; p }' "$tree/LICENSE"
    } >"$tree/debian/copyright"
    # Built as a build daemon builds: by a user not root (where root runs
    # this, the other user, in the folder outside the source that it
    # owns), with the network cut, in a session of its own without a
    # terminal or standard input, with nothing of this environment but
    # PATH, and the default DEB_BUILD_OPTIONS with parallel jobs (the tests
    # on).
    builder='' who=$(id -u)
    mkdir -p "$scratch/home"
    if can_be_other_user; then
      chown -R $other_uid:$other_uid "$scratch/build" "$scratch/home"
      reach_as_other_user "$tree/debian/rules"
      builder="setpriv --reuid=$other_uid --regid=$other_uid --clear-groups" who=$other_uid
    fi
    options=${REVLIST_REBUILD_OPTIONS-parallel=4}
    # Nothing is written before this, which would hide the skip from CTest.
    if ! (cd "$tree" && dpkg-checkbuilddeps) >"$dir/checkbuilddeps.log" 2>&1; then
      echo "SKIPPED: the Build-Depends are not installed: $(cat "$dir/checkbuilddeps.log")"
      exit 0
    fi
    echo "source: $from"
    echo "dpkg-buildpackage -us -uc -b in $tree: as user $who," \
      "$cut, setsid, no standard input, DEB_BUILD_OPTIONS=$options"
    # The build's session is out of CTest's reach: when the test ends,
    # timed out say, so does the build.
    status=0
    # shellcheck disable=SC2086 # the words of the commands
    (cd "$tree" && exec setsid --wait $cut $builder env -i PATH="$PATH" HOME="$scratch/home" \
      ${options:+DEB_BUILD_OPTIONS="$options"} dpkg-buildpackage -us -uc -b) </dev/null \
      >"$dir/build.log" 2>&1 &
    session=$!
    wait $session || status=$?
    [ "$status" -eq 0 ] || { tail -n 100 "$dir/build.log" >&2
      fail "dpkg-buildpackage ended with exit status $status (above, the end of $dir/build.log)"; }
    case " $options " in
      *" nocheck "*) echo "DEB_BUILD_OPTIONS has nocheck: no tests in the rebuild" ;;
      *)
        # Every test passed or skipped; the rebuild's copy of this test
        # skipped, or it would run itself again; and the tests that copy
        # the tree ran there, in a tree that holds the build.
        grep -q "tests passed, 0 tests failed out of" "$dir/build.log" ||
          fail "dh_auto_test ran no tests, or one failed: no CTest summary of none failed in $dir/build.log"
        sed -n 's/^.*% tests passed, 0 tests failed out of /dh_auto_test: none failed, of /p' "$dir/build.log"
        sed -n '/^The following tests did not run:$/,/^$/ s/^[[:space:]]*[0-9]* - /skipped there: /p' \
          "$dir/build.log"
        for test in package.reproducible.release package.tgz; do
          grep -q "Test *#[0-9]*: $test \.* *Passed" "$dir/build.log" ||
            fail "$test did not pass in the rebuild (see $dir/build.log)"
        done
        grep -q "Test *#[0-9]*: package.debian_rebuild \.* *[*]*Skipped" "$dir/build.log" ||
          fail "package.debian_rebuild was not a skip in the rebuild, where it would run itself again"
        # Style is the developers' to check: a release's newer clang-format or
        # clang-tidy must not fail a distribution's build of the program.
        ! grep -q "Test *#[0-9]*: lint\." "$dir/build.log" ||
          fail "the lint tests ran in the rebuild (see $dir/build.log)"
        ;;
    esac
    deb=$scratch/build/revlist_${version}-1_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "dpkg-buildpackage made no $(basename "$deb")"
    echo "made $(basename "$deb")"
    mkdir -p "$dir/unpacked"
    dpkg-deb -x "$deb" "$dir/unpacked"
    check_run "$dir/unpacked/usr/bin/revlist"
    # lintian on what was made, as its builder: no error, no warning. This
    # package is no upload, and closes no bug that asked for it.
    status=0
    # shellcheck disable=SC2086 # the words of the command
    (cd "$scratch" && $builder env HOME="$scratch/home" lintian --fail-on error,warning \
      --suppress-tags initial-upload-closes-no-bugs "$scratch"/build/revlist_*.changes) \
      >"$dir/lintian.log" 2>&1 || status=$?
    cat "$dir/lintian.log"
    [ "$status" -eq 0 ] || fail "lintian: an error or a warning (above), or it could not check"
    echo "lintian: no error or warning on $(basename "$scratch"/build/revlist_*.changes)"
    rm -rf "$dir"
    ;;
  *) fail "unknown kind $kind" ;;
esac
