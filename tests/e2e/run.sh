#!/usr/bin/env bash
# Runs one end-to-end scenario (scenarios.py) against the built program in
# an X server and D-Bus session of its own, at 96 dpi, and takes both down
# again on every way out.
# Usage: run.sh SCENARIO PROGRAM WORKDIR
set -euo pipefail

scenario=$1
program=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -f "$work/failure.png" "$work"/program-*.log "$work/xvfb.log" "$work/dbus.log" \
    "$work/program.pid"

xvfb_pid=
dbus_pid=
driver_pid=
runtime=$(mktemp -d /tmp/zappomat-e2e.XXXXXX)

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    # The driver ends the program itself; this covers a driver that died.
    if [ -s "$work/program.pid" ]; then
        kill "$(cat "$work/program.pid")" 2>/dev/null || true
    fi
    for pid in $driver_pid $dbus_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $driver_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Displays :10 to :19 belong to these tests; each scenario starts looking
# at its own so that parallel runs seldom meet. Xvfb reports on fd 3 only
# once it serves the display, and fails if another server holds it. The
# XWayland servers of parallel Wayland tests take the lowest free numbers,
# so :50 to :99 are there when they have reached :10.
case $scenario in
    abort) first=10 ;;
    misses) first=12 ;;
    close) first=14 ;;
    *) first=16 ;;
esac
display=
for n in $(seq "$first" 19) $(seq 10 $((first - 1))) $(seq 50 99); do
    Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$runtime/display" >"$work/xvfb.log" 2>&1 -displayfd 3 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$runtime/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -s "$runtime/display" ]; then
        display=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
if [ -z "$display" ]; then
    echo "FAIL: no free X display among :10 to :19 and :50 to :99 (see $work/xvfb.log)"
    exit 1
fi
echo "X display $display, scenario $scenario, program $program"

# The desktop a screen reader finds: a session bus on which the
# accessibility bus is started, and Qt's bridge switched on as a screen
# reader would. Nothing else of the caller's Qt settings may leak in.
while read -r name; do unset "$name"; done < <(compgen -e | grep '^QT_' || true)
unset WAYLAND_DISPLAY SESSION_MANAGER NO_AT_BRIDGE
export DISPLAY=$display
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Where the identity scenario finds the desktop entry and the icon.
export E2E_PACKAGING=$here/../../packaging
dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    >"$runtime/dbus" 2>"$work/dbus.log"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r dbus_pid; } <"$runtime/dbus"
export DBUS_SESSION_BUS_ADDRESS
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null

/usr/bin/python3 -B -E -s -u "$here/scenarios.py" "$scenario" "$program" "$work" &
driver_pid=$!
status=0
wait "$driver_pid" || status=$?
driver_pid=
exit "$status"
