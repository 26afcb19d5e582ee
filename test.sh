#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to ctest (e.g. -L unit).
# POOL_JOBS sets the build's and ctest's parallelism (default: every core).
# POOL_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-address/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/test-env.sh"
# Every target: the suites, benchmarks and fuzzers beside the game play.sh builds.
POOL_TARGETS= "$top/scripts/setup.sh" "$build" "${cmake_args[@]}"
cd "$build"
ctest --output-on-failure -j "${POOL_JOBS:-$(nproc)}" "$@"
