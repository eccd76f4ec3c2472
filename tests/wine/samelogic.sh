#!/usr/bin/env bash
# Runs the randomised driver over the test procedure as a Linux and as a
# Windows program (in a Wine prefix of its own) with the same arguments:
# the same logic built by either compiler must check out and report the
# same counts, event for event.
# Usage: samelogic.sh TEMPLATE LINUX_PROGRAM WINDOWS_PROGRAM ARG...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wineprefix.sh
. "$here/wineprefix.sh"
template=$1 linux=$2 windows=$3
shift 3
runtime=$(mktemp -d /tmp/zappomat-wine.XXXXXX)
trap 'wine_prefix_leave; rm -rf "$runtime"' EXIT
wine_prefix_enter "$template" "$runtime"
unset DISPLAY WAYLAND_DISPLAY

"$linux" "$@" >"$runtime/linux.txt"
wine "$windows" "$@" | tr -d '\r' >"$runtime/windows.txt"
cat "$runtime/windows.txt"
if ! diff "$runtime/linux.txt" "$runtime/windows.txt"; then
    echo "FAIL: the Windows program reports otherwise than the Linux one (above: < Linux, > Windows)"
    exit 1
fi
echo "ok: the same report on Linux and Windows"
