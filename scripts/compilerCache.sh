# Sourced by the build scripts: compile through ccache when it is installed, so that a second run
# on the same machine (another CI run, another checkout) compiles only what changed. The cache is
# ccache's own, by default ~/.cache/ccache; CCACHE_DIR or ccache's configuration move it.
# Sets ORVEK_CMAKE_LAUNCHER, the CMake arguments for a build tree (empty without ccache, or when
# the caller chose a launcher through CMAKE_CXX_COMPILER_LAUNCHER).
# shellcheck shell=bash
ORVEK_CMAKE_LAUNCHER=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && [ "${ORVEK_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
  ORVEK_CMAKE_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The compile commands name files by absolute path: relative to the checkout they match in any
  # other clone of it. The debug information of an object taken from the cache then names the
  # folder it was first compiled in, which only sanitizer reports show.
  if [ -z "${CCACHE_BASEDIR:-}" ] && [ -z "$(ccache -k base_dir 2>/dev/null)" ]; then
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=1
  fi
fi
