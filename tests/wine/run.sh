#!/usr/bin/env bash
# Runs one Wine scenario (winescenarios.py) against the Windows build on an
# X server (scripts/x11-session.sh) and in a Wine prefix of its own, so
# that runs go in parallel, and takes both down again on every way out.
# Usage: run.sh TEMPLATE SCENARIO PROGRAM READER WORKDIR [DPI]
# TEMPLATE is the prefix of prefix.sh; READER the desktop reader
# (winreader.exe); DPI the system's scaling in dots per inch (LogPixels),
# 96 unless given.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
    # On the session's display.
    template=$2 scenario=$3 program=$4 reader=$5 work=$6 dpi=$7
    # shellcheck source=wineprefix.sh
    . "$here/wineprefix.sh"
    runtime=$(mktemp -d /tmp/zappomat-wine.XXXXXX)
    cleanup() {
        local status=$?
        trap - EXIT INT TERM
        wine_prefix_leave
        rm -rf "$runtime"
        exit "$status"
    }
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    wine_prefix_enter "$template" "$runtime"
    if [ "$dpi" != 96 ]; then
        # The system scaling, where Windows keeps it (read at sign-in there,
        # at each program's start under Wine).
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >"$work/reg.log" 2>&1
    fi
    echo "X display $DISPLAY, Wine prefix $WINEPREFIX, $dpi dpi, scenario $scenario, program $program"
    status=0
    /usr/bin/python3 -B -E -s -u "$here/winescenarios.py" "$scenario" "$program" "$reader" "$work" \
        "$dpi" || status=$?
    exit "$status"
fi

for built in "$3" "$4"; do
    [ -f "$built" ] || { echo "FAIL: no $built (built by: cmake --workflow --preset windows)"; exit 1; }
done
template=$(realpath "$1") scenario=$2 program=$(realpath "$3") reader=$(realpath "$4") work=$5
dpi=${6:-96}
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -f "$work/failure.png" "$work"/*.log
exec bash "$here/../../scripts/x11-session.sh" --logs "$work" -- \
    bash "$here/run.sh" --inside "$template" "$scenario" "$program" "$reader" "$work" "$dpi"
