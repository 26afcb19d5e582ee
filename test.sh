#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to ctest (e.g. -L unit).
# POOL_JOBS sets the build's and ctest's parallelism (default: every core).
# POOL_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-address/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$top/build"
args=()
if [[ -n "${POOL_SANITIZE:-}" ]]; then
  build="$top/build-$POOL_SANITIZE"
  args+=(-DPOOL_SANITIZE="$POOL_SANITIZE")
  export POOL_BUILD_TYPE="${POOL_BUILD_TYPE:-Debug}"
  # Leaks are left to the leak checker of a developer's own run: system libraries (SDL's drivers)
  # report theirs at exit.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # A race fails its test; the suppressions cover libraries built without the sanitizer only.
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$top/.ci/tsan-suppressions.txt}"
fi
# Every target: the suites, benchmarks and fuzzers beside the game play.sh builds.
POOL_TARGETS= "$top/scripts/setup.sh" "$build" "${args[@]}"
cd "$build"
ctest --output-on-failure -j "${POOL_JOBS:-$(nproc)}" "$@"
