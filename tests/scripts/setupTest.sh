#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for apt-get, apt-cache, dpkg-query, dpkg-source and sudo:
# nothing is installed or fetched. One case per run:
#   setupTest.sh <source folder> lock      another run holds the lists lock: setup waits, then
#                                          installs; an error that is not about a lock ends it at
#                                          once, with the error shown
#   setupTest.sh <source folder> ubuntu    sources without "debian" in them (one-line and deb822)
#                                          still give the deb-src entries the sources come from
#   setupTest.sh <source folder> newer     a release without the pinned asmjit version, clang 14
#                                          or clang-format-14 gets what it has
set -euo pipefail
root="$1"
case="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/cache" "$work/etc/sources.list.d"
log="$work/calls.log"

# A cache that holds both sources already, unless a case removes one.
for dir in asmjit-src:CMakeLists.txt libresample-src:include/libresample.h; do
  mkdir -p "$work/cache/${dir%%:*}/$(dirname "${dir#*:}")"
  touch "$work/cache/${dir%%:*}/${dir#*:}"
  echo "cached" > "$work/cache/${dir%%:*}/.orvek-version"
done
echo "deb http://deb.debian.org/debian bookworm main" > "$work/etc/sources.list"

# Every package is missing, apt-cache knows what STUB_KNOWN lists, sudo runs the command as it is.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat > "$work/bin/apt-cache" <<'STUB'
#!/usr/bin/env bash
case "$1" in
  depends) [ "$2" = clang ] && echo "clang" && echo "  Depends: clang-$STUB_CLANG" ;;
  show) [[ " $STUB_KNOWN " == *" $2 "* ]] || exit 100 ;;
esac
STUB
# apt-get logs its command words; an update with a private source list copies it into the log.
# "source" leaves a .dsc and an upstream tarball, for any version but the ones in STUB_MISSING.
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
words=() lists=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o) case "$2" in Dir::Etc::Source*) lists+=("${2#*=}") ;; esac; shift 2 ;;
    -*) shift ;;
    *) words+=("$1"); shift ;;
  esac
done
echo "${words[*]}" >> "$STUB_LOG"
case "${words[0]}" in
  update)
    if [ "$STUB_MODE" = locked ] && [ ${#lists[@]} -eq 0 ] && [ ! -f "$STUB_LOG.locked" ]; then
      touch "$STUB_LOG.locked"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    if [ "$STUB_MODE" = broken ]; then
      echo "E: The repository 'http://example.invalid bookworm Release' does not have a Release file." >&2
      exit 100
    fi
    for l in "${lists[@]}"; do cat "$l" "$l"/* 2>/dev/null >> "$STUB_LOG.sources" || true; done ;;
  source)
    for m in $STUB_MISSING; do [ "${words[1]}" = "$m" ] && exit 100; done
    name="${words[1]%%=*}"
    printf 'Format: 3.0 (quilt)\nSource: %s\nVersion: 9.9-1\n' "$name" > "${name}_9.9-1.dsc"
    mkdir -p "$name-9.9/include" && touch "$name-9.9/CMakeLists.txt" "$name-9.9/include/$name.h"
    tar -czf "${name}_9.9.orig.tar.gz" "$name-9.9" && rm -rf "$name-9.9" ;;
esac
exit 0
STUB
cat > "$work/bin/dpkg-source" <<'STUB'
#!/usr/bin/env bash
mkdir -p "$3" && tar -xzf *.orig.tar.gz -C "$3" --strip-components=1
STUB
chmod +x "$work/bin/"*

run() {
  local mode="$1"
  shift
  STUB_MODE="$mode" STUB_LOG="$log" STUB_CLANG="${STUB_CLANG:-14}" STUB_KNOWN="${STUB_KNOWN:-}" STUB_MISSING="${STUB_MISSING:-}" \
    PATH="$work/bin:$PATH" ORVEK_CACHE_DIR="$work/cache" ORVEK_APT_ETC="$work/etc" \
    bash "$root/scripts/setup.sh" "$@" >"$work/out" 2>&1
}

fail() {
  echo "FAIL: $*"
  echo "--- setup's output"; cat "$work/out"
  echo "--- apt-get calls"; cat "$log" 2>/dev/null || true
  exit 1
}

case "$case" in
  lock)
    run locked || fail "setup gave up while another run held the lock"
    [ "$(grep -c '^update' "$log")" = 2 ] || fail "expected the update to be tried twice"
    grep -q '^install ' "$log" || fail "nothing was installed"
    grep -q 'waiting' "$work/out" || fail "setup did not say that it waits"
    rm -f "$log"
    if run broken; then
      fail "setup went on after an update that failed"
    fi
    [ "$(grep -c '^update' "$log")" = 1 ] || fail "an error that is not about a lock was retried"
    grep -q 'does not have a Release file' "$work/out" || fail "the error was not shown"
    ;;
  ubuntu)
    rm -rf "$work/cache/libresample-src"
    echo "deb [arch=amd64] http://archive.ubuntu.com/ubuntu jammy main universe" > "$work/etc/sources.list"
    printf 'Types: deb\nURIs: http://archive.ubuntu.com/ubuntu/\nSuites: noble noble-updates\nComponents: main universe\nSigned-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg\n\nTypes: deb\nURIs: https://vendor.invalid/apt\nSuites: stable\nComponents: main\nEnabled: no\n' \
      > "$work/etc/sources.list.d/ubuntu.sources"
    run plain || fail "setup failed on Ubuntu's sources"
    grep -q '^deb-src \[arch=amd64\] http://archive.ubuntu.com/ubuntu jammy main universe$' "$log.sources" ||
      fail "no deb-src entry from the one-line source"
    grep -q '^Types: deb-src$' "$log.sources" && grep -q '^Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg$' "$log.sources" ||
      fail "no deb-src stanza (with its key) from the deb822 source"
    if grep -q 'vendor.invalid' "$log.sources"; then fail "a disabled source was used"; fi
    [ -f "$work/cache/libresample-src/include/libresample.h" ] || fail "libresample's source was not unpacked"
    [ "$(cat "$work/cache/libresample-src/.orvek-version")" = "9.9-1" ] || fail "the version was not recorded"
    ;;
  newer)
    rm -rf "$work/cache/asmjit-src"
    STUB_MISSING="asmjit=0.0~git20221210.5b5b0b3-1" STUB_CLANG=19 STUB_KNOWN="clang libclang-rt-19-dev libfuzzer-19-dev clang-format" \
      run plain --tests || fail "setup failed on a newer release"
    [ "$(cat "$work/cache/asmjit-src/.orvek-version")" = "9.9-1" ] || fail "the release's asmjit was not taken"
    grep -q "not in this release's sources" "$work/out" || fail "setup did not say that it took another asmjit"
    install="$(grep '^install ' "$log")"
    for p in clang libclang-rt-19-dev libfuzzer-19-dev clang-format ccache libgtest-dev juce-modules-source; do
      [[ " $install " == *" $p "* ]] || fail "$p was not installed"
    done
    for p in libclang-rt-14-dev libfuzzer-14-dev clang-format-14 libresample1-dev; do
      if [[ " $install " == *" $p "* ]]; then fail "$p was asked for"; fi
    done
    rm -f "$log"
    run plain || fail "setup failed without --tests"
    if grep -qE '^install .*(libgtest-dev|clang|ccache|xvfb)' "$log"; then fail "the build alone installed test packages"; fi
    ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
echo "setup: case $case passed"
