#!/usr/bin/env bash
# The long robustness run: the sanitizer and fuzz runs of robustness-ci.sh
# with 10^9 driver events and an hour of fuzzing (about 1.5 hours in all).
# The fuzzer's corpus grows in build/fuzz/corpus from run to run; inputs
# that fail land in build/fuzz/findings/. Set DRIVER_EVENTS and
# FUZZ_SECONDS to run longer or shorter.
set -euo pipefail
cd "$(dirname "$0")/.."
export DRIVER_EVENTS=${DRIVER_EVENTS:-1000000000}
export FUZZ_SECONDS=${FUZZ_SECONDS:-3600}
exec bash scripts/robustness-ci.sh
