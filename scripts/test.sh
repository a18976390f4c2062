#!/usr/bin/env bash
# Builds everything (libraries, plug-in, tests, benchmarks) and runs every test.
# Installs missing Debian packages first.
#   scripts/test.sh                          Release build in build/test
#   ORVEK_SANITIZE=address scripts/test.sh   ASan+UBSan build in build/test-address
#   ORVEK_SANITIZE=thread scripts/test.sh    TSan build in build/test-thread
# Extra arguments go to ctest (for example -L dsp), also in the fuzz tree: the plain run then
# builds the fuzz targets with clang in build/fuzz (scripts/fuzz.sh) and runs each on its seeds
# and a fixed number of mutations (label "fuzz"); ORVEK_FUZZ=0 skips that part.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

san="${ORVEK_SANITIZE:-}"
build="$root/build/test${san:+-$san}"
type=Release
[ -n "$san" ] && type=RelWithDebInfo
jobs="$(nproc)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORVEK_SANITIZE="$san" >/dev/null
cmake --build "$build" -j"$jobs"

cd "$build"
# Editor tests need an X server; the rest do not care.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a)
fi
"${runner[@]}" ctest -j"$jobs" --output-on-failure "$@"

if [ -z "$san" ] && [ "${ORVEK_FUZZ:-1}" != 0 ]; then
  ORVEK_JOBS="$jobs" "$root/scripts/fuzz.sh" --build
  cd "$root/build/fuzz"
  "${runner[@]}" ctest -j"$jobs" --output-on-failure "$@"
fi
