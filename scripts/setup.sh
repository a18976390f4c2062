#!/usr/bin/env bash
# Installs what building and testing OrvekFX needs, all from Debian's packages, and only what is
# missing. Safe to run again and again. asmjit comes from Debian's source package (the binary
# package's static library is not position-independent and cannot go into the plug-in).
set -euo pipefail

ASMJIT_VERSION="0.0~git20221210.5b5b0b3-1"
CACHE_DIR="${ORVEK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvekfx}"

PACKAGES=(
  g++ cmake ninja-build pkg-config dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libfreetype-dev libasound2-dev zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libgl-dev
  libresample1-dev
  a56 binutils-m68k-linux-gnu locales
  clang libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth
  fonts-dseg fonts-dejavu-core python3-fonttools
  python3
  ccache
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: not root and no sudo; install the packages by hand: ${PACKAGES[*]}" >&2
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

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

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_waiting $SUDO apt-get update -qq
  apt_waiting $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: all Debian packages present"
fi

# asmjit source, unpacked into the cache, outside the source tree. One setup at a time fetches it:
# a second one waits for the first and then finds it there.
ASMJIT_SRC="$CACHE_DIR/asmjit-src"
mkdir -p "$CACHE_DIR"
exec 9>"$CACHE_DIR/setup.lock"
flock 9
if [ ! -f "$ASMJIT_SRC/CMakeLists.txt" ]; then
  echo "setup: fetching Debian source package asmjit $ASMJIT_VERSION"
  work="$CACHE_DIR/asmjit-work"
  rm -rf "$work" && mkdir -p "$work/lists/partial" "$work/archives/partial"
  # A private deb-src list derived from the machine's own Debian sources; the system's apt
  # configuration stays untouched.
  srclist="$work/sources.list"
  : > "$srclist"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb[[:space:]]' "$f" | grep -E 'debian' | sed -E 's/^deb[[:space:]]/deb-src /' >> "$srclist" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: emit one deb-src line per URI/suite of stanzas that carry "deb".
    awk '
      function flush() {
        if (types ~ /deb/ && uris ~ /debian/) {
          n = split(uris, u, " "); m = split(suites, s, " ");
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            printf "deb-src %s %s %s\n", u[i], s[j], comps
        }
        types = uris = suites = comps = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
      END { flush() }' "$f" >> "$srclist"
  done
  if [ ! -s "$srclist" ]; then
    echo "setup: no Debian apt source found to derive a deb-src entry from" >&2
    exit 1
  fi
  aptopts=(-o "Dir::Etc::SourceList=$srclist" -o "Dir::Etc::SourceParts=/dev/null"
           -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
           -o "APT::Sandbox::User=root")
  apt-get "${aptopts[@]}" update -qq
  (cd "$work" && apt-get "${aptopts[@]}" source -qq "asmjit=$ASMJIT_VERSION")
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'asmjit-*' | head -n 1)
  if [ -z "$dir" ] || [ ! -f "$dir/CMakeLists.txt" ]; then
    echo "setup: asmjit source package did not unpack" >&2
    exit 1
  fi
  rm -rf "$ASMJIT_SRC"
  mv "$dir" "$ASMJIT_SRC"
  echo "$ASMJIT_VERSION" > "$ASMJIT_SRC/.orvek-version"
  rm -rf "$work"
fi
echo "setup: asmjit $(cat "$ASMJIT_SRC/.orvek-version") in $ASMJIT_SRC"
