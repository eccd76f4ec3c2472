#!/usr/bin/env bash
# Runs a test program as a native Wayland client inside a headless
# compositor of its own (scripts/wayland-session.sh --compositor NAME) and
# fails it if it wrote anything to stderr. VAR=value arguments before the
# program go into its environment; with QT_QPA_PLATFORM=xcb among them it
# runs through the compositor's XWayland instead.
# Usage: waylandunit.sh COMPOSITOR [VAR=value...] PROGRAM [ARG...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
    shift
    cd "$RIG_DIR"
    exec env QT_QPA_PLATFORM=wayland "$@"
fi

compositor=$1
shift
settings=()
while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
    settings+=("$1")
    shift
done
program=$1
shift
xwayland=(--no-xwayland)
for setting in "${settings[@]}"; do
    [ "$setting" = QT_QPA_PLATFORM=xcb ] && xwayland=()
done
# The desktop's user may not read the build tree: it runs copies.
stage=$(mktemp -d /tmp/zappomat-wayland-unit.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cp "$program" "$here/robustness/quiet.sh" "$here/waylandunit.sh" "$stage/"
chmod -R a+rX "$stage"
bash "$here/../scripts/wayland-session.sh" --compositor "$compositor" "${xwayland[@]}" -- \
    bash "$stage/waylandunit.sh" --inside "${settings[@]}" sh "$stage/quiet.sh" \
    "$stage/$(basename "$program")" "$@"
