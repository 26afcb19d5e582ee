#!/usr/bin/env bash
# Shared set-up of play.sh and test.sh: install missing Debian packages, configure, build.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# POOL_TARGETS names the targets to build (default: all of them); POOL_JOBS the build's
# parallelism (default: every core). Both scripts configure build/ with the same options, so
# that neither rebuilds what the other built: play.sh builds only the game, test.sh the rest.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
shift || true

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$top/deps/debian-packages.txt"

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages and no way to install them (not root, no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi

generator=()
command -v ninja >/dev/null && [[ ! -f "$build/CMakeCache.txt" ]] && generator=(-G Ninja)
# A compiler cache, where one is installed, makes a second build folder or a fresh clone cheap.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  # The test suites' precompiled headers are cached only with these.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE="${POOL_BUILD_TYPE:-RelWithDebInfo}" \
  -DPOOL_WARNINGS_AS_ERRORS="${POOL_WARNINGS_AS_ERRORS:-ON}" "$@"
targets=()
for target in ${POOL_TARGETS:-}; do targets+=(--target "$target"); done
# The fuzzers' clang sub-build runs its own `cmake --build`, which reads the level from here.
export CMAKE_BUILD_PARALLEL_LEVEL="${POOL_JOBS:-$(nproc)}"
cmake --build "$build" -j "$CMAKE_BUILD_PARALLEL_LEVEL" "${targets[@]}"
