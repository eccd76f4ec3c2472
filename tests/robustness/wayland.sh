#!/usr/bin/env bash
# Runs a window test as a native Wayland client on a headless Wayland
# desktop of its own (scripts/wayland-session.sh), its windows floating at
# the sizes they ask for, and fails it if it wrote anything to stderr.
# Usage: wayland.sh SCALE PROGRAM [ARG...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
    scale=$2
    shift 2
    swaymsg 'for_window [title=".*"] floating enable' >/dev/null
    cd "$RIG_DIR"
    # The output's scale is the device pixel ratio the scales test expects.
    QT_QPA_PLATFORM=wayland EXPECTED_RATIO=$scale exec sh "$(dirname "$1")/quiet.sh" "$@"
fi

scale=$1
program=$2
shift 2
# The desktop's user may not read the build tree: it runs copies.
stage=$(mktemp -d /tmp/zappomat-robustness-wayland.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cp "$program" "$here/quiet.sh" "$here/wayland.sh" "$stage/"
chmod -R a+rX "$stage"
bash "$here/../../scripts/wayland-session.sh" --scale "$scale" --no-xwayland -- \
    bash "$stage/wayland.sh" --inside "$scale" "$stage/$(basename "$program")" "$@"
