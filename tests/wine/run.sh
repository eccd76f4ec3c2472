#!/usr/bin/env bash
# Runs one Wine scenario (scenarios.py here) against the Windows build on
# an X server and a Wine prefix of its own, so that runs go in parallel, and
# takes both down again on every way out.
# Usage: run.sh TEMPLATE SCENARIO PROGRAM READER WORKDIR [DPI]
# TEMPLATE is the prefix of prefix.sh, copied as hard links; READER the
# desktop reader (winreader.exe); DPI the system's scaling in dots per
# inch (LogPixels), 96 unless given.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wineprefix.sh
. "$here/wineprefix.sh"
template=$1 scenario=$2 program=$(realpath "$3") reader=$(realpath "$4") work=$5 dpi=${6:-96}
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -f "$work/failure.png" "$work"/*.log

runtime=$(mktemp -d /tmp/zappomat-wine.XXXXXX)
xvfb_pid=
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    wine_prefix_leave
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb names its display on fd 3 once it serves it, a free one.
Xvfb -screen 0 1280x1024x24 -dpi "$dpi" -br -nolisten tcp -noreset -displayfd 3 \
    3>"$runtime/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$runtime/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$runtime/display" ]; then
    echo "FAIL: Xvfb did not start (see $work/xvfb.log)" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$runtime/display")"

wine_prefix_enter "$template" "$runtime"
unset WAYLAND_DISPLAY
if [ "$dpi" != 96 ]; then
    # The system scaling, where Windows keeps it (read at sign-in there,
    # at each program's start under Wine).
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >"$work/reg.log" 2>&1
fi
echo "X display $DISPLAY, Wine prefix $WINEPREFIX, $dpi dpi, scenario $scenario, program $program"
status=0
/usr/bin/python3 -B -E -s -u "${WINE_DRIVER:-$here/winescenarios.py}" "$scenario" "$program" "$reader" "$work" "$dpi" ||
    status=$?
exit "$status"
