#!/usr/bin/env bash
# Builds with warnings as errors and runs the whole test suite: the unit,
# window and end-to-end tests with the bench's smoke run, the style checks,
# the sanitizer and fuzz runs, and (with CI=true, since it installs the
# package into the system) the Debian package check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake --preset ci
cmake --build --preset ci -j"$(nproc)"
bash scripts/check-style.sh
bash scripts/robustness-ci.sh
if [ "${CI:-}" = true ]; then
    bash scripts/check-package.sh
fi
# Last, so that its summary closes the output. Most of the slowest tests'
# time is the program's own real waits, which leave the processors idle:
# on a small machine four at a time finish in about half the time, and
# their timing checks hold there.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
ctest --preset ci -j"$jobs"
