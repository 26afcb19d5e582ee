# Sourced by test.sh and .ci/run: the build folder and CMake options of a test build, and the
# sanitizers' run-time options. POOL_SANITIZE=address (ASan and UBSan) or thread (TSan) picks a
# sanitizer build in build-<sanitizer>/.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build"
cmake_args=()
if [[ -n "${POOL_SANITIZE:-}" ]]; then
  build="$top/build-$POOL_SANITIZE"
  cmake_args+=(-DPOOL_SANITIZE="$POOL_SANITIZE")
  export POOL_BUILD_TYPE="${POOL_BUILD_TYPE:-Debug}"
  # Leaks are left to the leak checker of a developer's own run: system libraries (SDL's drivers)
  # report theirs at exit.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # A race fails its test; the suppressions cover libraries built without the sanitizer only.
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$top/.ci/tsan-suppressions.txt}"
fi
