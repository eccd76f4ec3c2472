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
# Last, so that its summary closes the output.
ctest --preset ci -j"$(nproc)"
