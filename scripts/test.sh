#!/usr/bin/env bash
# Builds everything (libraries, plug-in, tests, benchmarks) and runs every test, then builds the
# emulator and its tests again with AddressSanitizer+UndefinedBehaviorSanitizer and with
# ThreadSanitizer and runs them there. Installs missing Debian packages first.
#   scripts/test.sh                          all three, one after the other (what CI runs)
#   ORVEK_SANITIZE=none scripts/test.sh      the Release build in build/test only
#   ORVEK_SANITIZE=address scripts/test.sh   the ASan+UBSan build in build/test-address only
#   ORVEK_SANITIZE=thread scripts/test.sh    the TSan build in build/test-thread only
#   ORVEK_SANITIZE=fuzz scripts/test.sh      the fuzz targets only (also part of the full run,
#                                            after the three builds; ORVEK_FUZZ=0 leaves them out)
#   ORVEK_SANITIZE=format scripts/test.sh    the format check only (scripts/checkFormat.sh; the
#                                            full run starts with it)
# The sanitizer builds leave out the JUCE plug-in layers (their tests run in the Release build)
# and the benchmarks,
# and the TSan run leaves out the single-threaded 68k core tests (label m68k).
# The fuzz targets (tests/fuzz) build with clang in build/fuzz (scripts/fuzz.sh); each replays its
# seeds and runs a fixed number of mutations (label "fuzz" and its subsystem's label).
# Extra arguments go to every ctest run (for example -L dsp).
# ORVEK_JOBS sets how many compilers and tests run at once (default: one per core). Objects go
# through ccache when it is installed (scripts/compilerCache.sh; ORVEK_CCACHE=0 turns it off).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --tests
# shellcheck source=compilerCache.sh
source "$root/scripts/compilerCache.sh"

jobs="${ORVEK_JOBS:-$(nproc)}"

run() {
  local san="$1"
  shift
  local build="$root/build/test${san:+-$san}"
  local type=Release full=ON
  local filter=()
  if [ -n "$san" ]; then
    type=RelWithDebInfo
    full=OFF
  fi
  [ "$san" = thread ] && filter=(-LE m68k)

  echo "test: ${san:-release} build in $build"
  local start
  start=$(date +%s)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORVEK_SANITIZE="$san" \
    -DORVEK_BUILD_PLUGIN="$full" -DORVEK_BUILD_BENCH="$full" "${ORVEK_CMAKE_LAUNCHER[@]}" >/dev/null
  cmake --build "$build" -j"$jobs"

  # Editor tests need an X server; the rest do not care. ThreadSanitizer needs the address
  # layout that address-space randomisation of newer kernels can break: run it without.
  local runner=()
  if [ -z "$san" ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    # Large enough for the editors at 100 %, in true colour for the screenshots.
    runner=(xvfb-run -a -s "-screen 0 2560x1600x24")
  fi
  if [ "$san" = thread ] && command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    runner=(setarch "$(uname -m)" -R)
  fi
  (cd "$build" && "${runner[@]}" ctest -j"$jobs" --output-on-failure "${filter[@]}" "$@")
  echo "test: ${san:-release} build and tests took $(($(date +%s) - start)) s"
}

fuzz() {
  echo "test: fuzz targets in $root/build/fuzz"
  local start
  start=$(date +%s)
  ORVEK_JOBS="$jobs" "$root/scripts/fuzz.sh" --build
  # Skin building from fuzzed descriptions will need an X server.
  local runner=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    runner=(xvfb-run -a)
  fi
  (cd "$root/build/fuzz" && "${runner[@]}" ctest -j"$jobs" --output-on-failure "$@")
  echo "test: fuzz targets took $(($(date +%s) - start)) s"
}

case "${ORVEK_SANITIZE:-all}" in
  all)
    # Seconds, and a drift is cheaper to hear of before an hour of builds.
    "$root/scripts/checkFormat.sh"
    run "" "$@"
    run address "$@"
    run thread "$@"
    if [ "${ORVEK_FUZZ:-1}" != 0 ]; then
      fuzz "$@"
    fi
    ;;
  none | release) run "" "$@" ;;
  address | thread) run "$ORVEK_SANITIZE" "$@" ;;
  fuzz) fuzz "$@" ;;
  format) "$root/scripts/checkFormat.sh" ;;
  *)
    echo "test: ORVEK_SANITIZE must be unset, none, address, thread, fuzz or format, not '$ORVEK_SANITIZE'" >&2
    exit 2
    ;;
esac
