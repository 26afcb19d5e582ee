#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to pool-game
# (for example: ./play.sh --headless --frames 300).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/setup.sh" "$top/build"
exec "$top/build/host/pool-game" --assets "$top/build/assets" "$@"
