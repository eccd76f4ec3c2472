#!/usr/bin/env bash
# The long outside check of closing under load: the closes scenario
# (scenarios.py) with ROUNDS rounds each, all at once, on an X server, on
# the Wayland desktop natively at output scales 1 and 2, and through
# XWayland. Prints each one's count of rounds that ended with status 0 and
# fails unless every round did.
# Usage: closecheck.sh PROGRAM WORKDIR [ROUNDS]   (ROUNDS 20 unless given)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$1
work=$2
export E2E_CLOSE_ROUNDS=${3:-20}
mkdir -p "$work"

declare -A runs=(
    [x11]="bash $here/run.sh closes $program $work/x11"
    [wayland]="bash $here/wayland.sh closes $program $work/wayland wayland 1"
    [wayland-scale2]="bash $here/wayland.sh closes $program $work/wayland-scale2 wayland 2"
    [xwayland]="bash $here/wayland.sh closes $program $work/xwayland xcb 1"
)
declare -A pids
for desk in "${!runs[@]}"; do
    ${runs[$desk]} >"$work/$desk.log" 2>&1 &
    pids[$desk]=$!
done
failed=0
for desk in x11 wayland wayland-scale2 xwayland; do
    wait "${pids[$desk]}" || failed=1
    count=$(grep -o '[0-9]* of [0-9]* rounds ended with status 0' "$work/$desk.log" || true)
    echo "$desk: ${count:-no count, see $work/$desk.log}"
done
exit "$failed"
