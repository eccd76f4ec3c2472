#!/usr/bin/env bash
# A simple test through the bench's robot, which watches the disc on the
# screen and presses 485 to 515 ms after it came, each time it still sees
# it: no press that it made while it saw the disc may bring a false
# reaction's message.
#
# Usage: showndisc.sh BUILD_DIR PROGRAM WORKDIR DESK [COMPOSITOR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 program=$2 work=$3 desk=$4 compositor=${5:-}
rm -rf "$work"
mkdir -p "$work"
results=$work/results
args=(--desk "$desk" --program "$program" --label program --simple 1 --discrimination 0
      --late-presses
      --load 0 --startup-runs 0 --idle-seconds 0 --results "$results")
if [ -n "$compositor" ]; then
    bash "$here/bench/rig.sh" "$build" --compositor "$compositor" "${args[@]}" >"$work/out" 2>"$work/err"
else
    # The bench's own X server takes a display that no other holds.
    runtime=$(mktemp -d /tmp/zappomat-showndisc.XXXXXX)
    trap 'rm -rf "$runtime"' EXIT
    XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$build/bench/zappomat-bench" "${args[@]}" \
        >"$work/out" 2>"$work/err"
fi
field() { awk -F'\t' -v f="normal.$1" '$4 == f { print $5 }' "$results"; }
failure=$(awk -F'\t' '$4 == "failure" { print $5 }' "$results")
if [ -n "$failure" ]; then
    echo "the robot's test failed: $failure" >&2
    exit 1
fi
echo "presses after the window's end on the disc still shown: $(field latePresses)," \
     "false reactions of them: $(field lateFalseReactions)"
if grep -q "premature-press message" "$results"; then
    echo "a press made while the disc showed brought a false reaction's message:" >&2
    tr '\t' '\n' <"$results" | grep "premature-press message" >&2
    exit 1
fi
if [ "$(field lateFalseReactions)" != 0 ]; then
    echo "false reactions on a shown disc: $(field lateFalseReactions)" >&2
    exit 1
fi
