#!/usr/bin/env bash
# Runs one end-to-end scenario (scenarios.py) against the built program in
# an X server and D-Bus session of its own, at 96 dpi, bare or under a
# compositing window manager (scripts/x11-session.sh), and takes it all down
# again on every way out.
# Usage: run.sh [--wm NAME] SCENARIO PROGRAM WORKDIR [DRIVER]
# NAME is none (default), mutter, xfwm4 or picom; DRIVER is the module that
# holds the scenario, scenarios.py unless given.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
    # On the session's display: the desktop a screen reader finds, a
    # session bus on which the accessibility bus is started, and Qt's bridge
    # switched on as a screen reader would.
    scenario=$2 program=$3 work=$4 driver=$5
    echo "X display $DISPLAY, window manager $RIG_WM, scenario $scenario, program $program"
    dbus_pid=
    driver_pid=
    cleanup() {
        local status=$?
        trap - EXIT INT TERM
        # The driver ends the program itself; this covers a driver that died.
        if [ -s "$work/program.pid" ]; then
            kill "$(cat "$work/program.pid")" 2>/dev/null || true
        fi
        for pid in $driver_pid $dbus_pid; do
            kill "$pid" 2>/dev/null || true
        done
        [ -n "$driver_pid" ] && { wait "$driver_pid" 2>/dev/null || true; }
        rm -rf "$XDG_RUNTIME_DIR"
        exit "$status"
    }
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Nothing else of the caller's Qt settings may leak in.
    while read -r name; do unset "$name"; done < <(compgen -e | grep '^QT_' || true)
    unset WAYLAND_DISPLAY SESSION_MANAGER NO_AT_BRIDGE
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/zappomat-e2e.XXXXXX)
    export XDG_RUNTIME_DIR
    export QT_QPA_PLATFORM=xcb
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # Where the identity scenario finds the desktop entry and the icon.
    export E2E_PACKAGING=$here/../../packaging
    dbus-daemon --session --fork --print-address=1 --print-pid=1 \
        >"$XDG_RUNTIME_DIR/dbus" 2>"$work/dbus.log"
    { read -r DBUS_SESSION_BUS_ADDRESS; read -r dbus_pid; } <"$XDG_RUNTIME_DIR/dbus"
    export DBUS_SESSION_BUS_ADDRESS
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null
    /usr/bin/python3 -B -E -s -u "$here/$driver" "$scenario" "$program" "$work" &
    driver_pid=$!
    status=0
    wait "$driver_pid" || status=$?
    driver_pid=
    exit "$status"
fi

wm=none
if [ "${1:-}" = --wm ]; then
    wm=$2
    shift 2
fi
scenario=$1
program=$(realpath "$2")
work=$3
driver=${4:-scenarios.py}
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -f "$work/failure.png" "$work"/*.log "$work/program.pid"

exec bash "$here/../../scripts/x11-session.sh" --wm "$wm" --logs "$work" -- \
    bash "$here/run.sh" --inside "$scenario" "$program" "$work" "$driver"
