#!/usr/bin/env bash
# Builds the program and the timing benchmark, then runs the benchmark in a
# D-Bus session of its own and prints its table. Options go to the bench
# (--help lists them); the default run takes about 15 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target zappomat-bench bare-window zappomat
exec dbus-run-session -- ./build/default/bench/zappomat-bench "$@"
