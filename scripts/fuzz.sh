#!/usr/bin/env bash
# libFuzzer targets (tests/fuzz), built with clang, ASan and UBSan in build/fuzz.
#   scripts/fuzz.sh                          lists the targets
#   scripts/fuzz.sh TARGET [SECONDS] [FLAGS] runs TARGET for SECONDS (default 600; 0: no limit),
#                                            more libFuzzer flags after it (-jobs=3, -runs=N ...)
#   scripts/fuzz.sh --build                  only configures and builds every target
# A run starts from the target's seeds and the inputs earlier runs kept in build/fuzz/corpus/TARGET
# (new ones are added there, never to the repository); a crash, hang or leak leaves its input in
# build/fuzz/artifacts/TARGET/. Rerun the target on that file to see the report:
#   build/fuzz/tests/fuzz/TARGETFuzz build/fuzz/artifacts/TARGET/crash-...
# Runs under nice: the machine is shared.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
fuzzDir="$build/tests/fuzz"

configure() {
  "$root/scripts/setup.sh" --tests >/dev/null
  # shellcheck source=compilerCache.sh
  source "$root/scripts/compilerCache.sh"
  mkdir -p "$build"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${ORVEK_CMAKE_LAUNCHER[@]}" \
      -DORVEK_FUZZ=ON -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCH=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    exit 1
  fi
}

targets() {
  for f in "$root"/tests/fuzz/*Fuzz.cpp; do
    basename "$f" Fuzz.cpp
  done
}

jobs="${ORVEK_JOBS:-$(nproc)}"

if [ $# -eq 0 ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer flags...]"
  echo "targets:"
  targets | sed 's/^/  /'
  exit 0
fi

if [ "$1" = "--build" ]; then
  configure
  cmake --build "$build" --target orvekFuzzers -j"$jobs"
  exit 0
fi

name="$1"
shift
case " $(targets | tr '\n' ' ') " in
  *" $name "*) ;;
  *) echo "fuzz: no target '$name'; scripts/fuzz.sh lists them" >&2
     exit 2 ;;
esac
seconds="${1:-600}"
[ $# -gt 0 ] && shift

configure
cmake --build "$build" --target "${name}Fuzz" -j"$jobs"

corpus="$build/corpus/$name"
artifacts="$build/artifacts/$name"
mkdir -p "$corpus" "$artifacts"
mapfile -t options < "$fuzzDir/$name.options"
limit=()
[ "$seconds" != 0 ] && limit=(-max_total_time="$seconds")

exec nice -n 10 "$fuzzDir/${name}Fuzz" "${options[@]}" "${limit[@]}" -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "$fuzzDir/seeds/$name"
