#!/usr/bin/env bash
# Builds the OrvekFX VST 3 bundle (Release). Installs the missing packages that building needs first
# (scripts/setup.sh; the tests' toolchain is left to scripts/test.sh).
#   scripts/build.sh            build into build/release
#   scripts/build.sh --install  also copy the bundle into ~/.vst3
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# shellcheck source=compilerCache.sh
source "$root/scripts/compilerCache.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCH=OFF \
  "${ORVEK_CMAKE_LAUNCHER[@]}" >/dev/null
cmake --build "$build" --target OrvekFX_VST3 -j"${ORVEK_JOBS:-$(nproc)}"

bundle="$build/source/kxJucePlugin/OrvekFX_artefacts/Release/VST3/OrvekFX.vst3"
echo "OrvekFX bundle: $bundle"
if [ "${1:-}" = "--install" ]; then
  mkdir -p "$HOME/.vst3"
  rm -rf "$HOME/.vst3/OrvekFX.vst3"
  cp -r "$bundle" "$HOME/.vst3/"
  echo "copied to $HOME/.vst3/OrvekFX.vst3"
fi
