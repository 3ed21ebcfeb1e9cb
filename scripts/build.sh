#!/usr/bin/env bash
# Configures through the "default" preset and builds into build/ (or
# $DORVEL_BUILD_DIR); the program directory is build/dist/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEL_BUILD_DIR:-$top/build}
cd "$top"
cmake --preset default -B "$build" "$@"
cmake --build "$build" --parallel "$(nproc)"
