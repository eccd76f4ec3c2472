#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset default
cmake --build --preset default --target zappomat -j"$(nproc)"
exec ./build/default/app/zappomat
