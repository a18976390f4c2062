#!/usr/bin/env bash
# Installs what building OrvekFX needs, all from the distribution's packages, and only what is
# missing; safe to run again and again.
#   scripts/setup.sh          what building the plug-in needs (scripts/build.sh)
#   scripts/setup.sh --tests  that and what the tests, benchmarks, fuzz targets and the format
#                             check need (scripts/test.sh)
# asmjit and libresample come from their source packages and are built into the plug-in: the
# static libraries of their binary packages are not position-independent. Made for Debian 12;
# on a newer Debian or on the Ubuntu family, what the release lacks of what is named here (the
# pinned asmjit version, the clang version of the fuzz runtime, clang-format-14) is taken as the
# release has it.
set -euo pipefail

ASMJIT_VERSION="0.0~git20221210.5b5b0b3-1"
CACHE_DIR="${ORVEK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvekfx}"

tests=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  *)
    echo "usage: scripts/setup.sh [--tests]" >&2
    exit 2
    ;;
esac

PACKAGES=(
  g++ cmake ninja-build pkg-config dpkg-dev
  juce-modules-source
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libfreetype-dev libasound2-dev zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libgl-dev
  fonts-dseg fonts-dejavu-core python3 python3-fonttools
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  a56 binutils-m68k-linux-gnu locales
  clang
  xvfb xauth
  ccache
)

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
fi

# Another install, an update or the system's unattended upgrades may hold the package manager's
# locks for minutes: wait for them (at most ORVEK_APT_LOCK_WAIT seconds) instead of failing. apt
# waits for the dpkg lock itself when told to, not for the lists lock of an update: such a run is
# retried while its error names a lock.
LOCK_WAIT="${ORVEK_APT_LOCK_WAIT:-1800}"
apt_waiting() {
  local deadline=$(($(date +%s) + LOCK_WAIT)) errors rc
  errors="$(mktemp)"
  while true; do
    rc=0
    "$@" -o DPkg::Lock::Timeout="$LOCK_WAIT" 2>"$errors" || rc=$?
    if [ "$rc" -eq 0 ]; then
      rm -f "$errors"
      return 0
    fi
    if ! grep -qiE 'could not get lock|unable to acquire the dpkg frontend lock|unable to lock' "$errors" ||
       [ "$(date +%s)" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$rc"
    fi
    echo "setup: another package manager run holds its lock; waiting"
    sleep 5
  done
}

updated=0
update_lists() {
  if [ "$updated" = 0 ]; then
    apt_waiting $SUDO apt-get update -qq
    updated=1
  fi
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
known() { apt-cache show "$1" >/dev/null 2>&1; }

if [ "$tests" = 1 ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
  # The fuzz targets link the fuzzer runtime of the release's clang; the format check wants
  # clang-format-14 and takes the release's own where there is none.
  if ! known clang; then update_lists; fi
  clangVersion="$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)"
  if [ -n "$clangVersion" ]; then
    for p in "libclang-rt-$clangVersion-dev" "libfuzzer-$clangVersion-dev"; do
      if installed "$p" || known "$p"; then PACKAGES+=("$p"); fi
    done
  fi
  if installed clang-format-14 || known clang-format-14; then
    PACKAGES+=(clang-format-14)
  else
    PACKAGES+=(clang-format)
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    echo "setup: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  update_lists
  apt_waiting $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: all packages present"
fi

# The source packages are unpacked into the cache, outside the source tree, from a private
# deb-src list derived from the machine's own apt sources (the system's apt configuration stays
# untouched). One setup at a time fetches: a second one waits and then finds them there.
mkdir -p "$CACHE_DIR"
exec 9>"$CACHE_DIR/setup.lock"
flock 9

srcwork="$CACHE_DIR/source-work"
aptopts=(-o "Dir::Etc::SourceList=$srcwork/sources.list" -o "Dir::Etc::SourceParts=$srcwork/sources.list.d"
         -o "Dir::State::Lists=$srcwork/lists" -o "Dir::Cache::Archives=$srcwork/archives"
         -o "APT::Sandbox::User=root")

# Every "deb" entry becomes a "deb-src" one, in the one-line and in the deb822 format (whose
# stanzas keep their Signed-By): a Debian, Ubuntu or other mirror alike. ORVEK_APT_ETC names
# another folder to read the sources from (for the tests).
prepare_source_lists() {
  [ -d "$srcwork/lists" ] && return 0
  rm -rf "$srcwork"
  mkdir -p "$srcwork/lists/partial" "$srcwork/archives/partial" "$srcwork/sources.list.d"
  : > "$srcwork/sources.list"
  local etc="${ORVEK_APT_ETC:-/etc/apt}"
  for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >> "$srcwork/sources.list" || true
  done
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (n && types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && enabled !~ /^[[:space:]]*no/) {
          print "Types: deb-src"
          for (i = 1; i <= n; i++) print lines[i]
          print ""
        }
        n = 0; types = ""; enabled = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { types = substr($0, 7); next }
      /^Enabled:/ { enabled = substr($0, 9) }
      { lines[++n] = $0 }
      END { flush() }' "$f" > "$srcwork/sources.list.d/$(basename "$f")"
  done
  if [ ! -s "$srcwork/sources.list" ] && [ -z "$(cat "$srcwork/sources.list.d/"*.sources 2>/dev/null)" ]; then
    echo "setup: no apt source found to derive a deb-src entry from" >&2
    exit 1
  fi
  # A source without deb-src entries (a vendor's repository) fails its part of the update; the
  # others still give what they have.
  apt-get "${aptopts[@]}" update -qq 2>"$srcwork/update.log" || true
}

# fetch_source <package> <version or ""> <folder> <file it must hold>: the pinned version where
# the release has it, else the release's own. A source package whose Debian part cannot be
# fetched (a mirror that lacks it) is taken as its upstream tarball, which apt has checked
# against the archive's index like the rest.
fetch_source() {
  local package="$1" version="$2" dest="$3" expected="$4" work dir dsc orig
  if [ -f "$dest/$expected" ] && [ -f "$dest/.orvek-version" ]; then
    echo "setup: $package $(cat "$dest/.orvek-version") in $dest"
    return 0
  fi
  prepare_source_lists
  work="$srcwork/$package"
  rm -rf "$work" && mkdir -p "$work"
  (
    cd "$work"
    if [ -z "$version" ] || ! apt-get "${aptopts[@]}" source --download-only -qq "$package=$version" >/dev/null 2>&1; then
      [ -n "$version" ] && echo "setup: $package $version is not in this release's sources; taking the release's own"
      apt-get "${aptopts[@]}" source --download-only -qq "$package" >/dev/null 2>"$work.log" || true
    fi
  )
  dsc="$(find "$work" -maxdepth 1 -name '*.dsc' | head -n 1)"
  orig="$(find "$work" -maxdepth 1 -name '*.orig.tar.*' | head -n 1)"
  if [ -z "$dsc" ] || [ -z "$orig" ]; then
    echo "setup: the source package $package could not be fetched:" >&2
    cat "$work.log" "$srcwork/update.log" >&2 2>/dev/null || true
    exit 1
  fi
  local note=""
  if ! (cd "$work" && dpkg-source -x "$dsc" unpacked >/dev/null 2>&1); then
    echo "setup: $package's Debian part could not be fetched or applied; taking its upstream tarball"
    rm -rf "$work/unpacked" && mkdir -p "$work/unpacked"
    tar -xf "$orig" -C "$work/unpacked" --strip-components=1
    note=" (upstream tarball)"
  fi
  dir="$work/unpacked"
  if [ ! -f "$dir/$expected" ]; then
    echo "setup: the source package $package did not unpack ($expected missing)" >&2
    exit 1
  fi
  rm -rf "$dest"
  mv "$dir" "$dest"
  echo "$(sed -n 's/^Version: //p' "$dsc" | head -n 1)$note" > "$dest/.orvek-version"
  rm -rf "$work" "$work.log"
  echo "setup: $package $(cat "$dest/.orvek-version") in $dest"
}

fetch_source asmjit "$ASMJIT_VERSION" "$CACHE_DIR/asmjit-src" CMakeLists.txt
fetch_source libresample "" "$CACHE_DIR/libresample-src" include/libresample.h
rm -rf "$srcwork"
