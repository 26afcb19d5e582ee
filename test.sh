#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/setup.sh" "$top/build" -DPOOL_WARNINGS_AS_ERRORS=ON
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"
