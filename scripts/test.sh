#!/usr/bin/env bash
# Builds everything (libraries, plug-in, tests, benchmarks) and runs every test.
# Installs missing Debian packages first.
#   scripts/test.sh                          Release build in build/test
#   ORVEK_SANITIZE=address scripts/test.sh   ASan+UBSan build in build/test-address
#   ORVEK_SANITIZE=thread scripts/test.sh    TSan build in build/test-thread
# Extra arguments go to ctest (for example -L dsp).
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
  # Large enough for the editors at 100 %, in true colour for the screenshots.
  runner=(xvfb-run -a -s "-screen 0 2560x1600x24")
fi
"${runner[@]}" ctest -j"$jobs" --output-on-failure "$@"
