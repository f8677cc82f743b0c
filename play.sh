#!/usr/bin/env bash
# Sets up what is missing, builds and starts the game.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
./setup.sh
exec ./build/app/velkora "$@"
