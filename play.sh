#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game against a game server of its own on this
# machine (on a free port, its database in the game's data folder; stopped when the game ends).
# Arguments go to pool-game (for example: ./play.sh --headless --frames 300). To play against
# another server instead, name it: ./play.sh --server URL, or set POOL_SERVER_URL.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Only the game: the library, the desktop program, the server and the package (the suites,
# benchmarks and fuzzers are test.sh's, in the same build folder with the same options).
POOL_TARGETS=game "$top/scripts/setup.sh" "$top/build"
exec "$top/build/host/pool-game" --assets "$top/build/assets" --local-server "$top/build/server/pool-server" "$@"
