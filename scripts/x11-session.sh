#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1280x1024 at 24 bits,
# 96 dpi, black root) with a compositing window manager, or none, and takes
# it all down again on every way out; the command's exit status is the
# script's.
#
# Usage: x11-session.sh [--wm NAME] [--display :N] [--logs DIR] -- COMMAND [ARG...]
#
# NAME is one of
#   none    the bare server (the default);
#   mutter  mutter 43 as X11 window and compositing manager (GNOME on Xorg);
#   xfwm4   xfwm4 with its compositor on (Xfce);
#   picom   picom with its xrender backend, a compositor without a window
#           manager (window managers that do not composite, with picom).
# The window manager runs with a session D-Bus of its own, as the
# unprivileged user zappomat-rig when this runs as root (scripts/rig-user.sh),
# else as the caller, and without the accessibility bridge, so that the
# command's screen reader bus stays the only one. COMMAND starts once the
# compositor owns _NET_WM_CM_S0 and a window manager names its check window;
# it runs as the caller with DISPLAY and RIG_WM (NAME) set. --display takes
# that display instead of a free one; --logs DIR keeps xvfb.log and wm.log
# there (and wm-dbus.log).
set -euo pipefail

usage="usage: x11-session.sh [--wm none|mutter|xfwm4|picom] [--display :N] [--logs DIR] -- COMMAND [ARG...]"
here=$(cd "$(dirname "$0")" && pwd)
wm=none
display_number=
logs=
while [ $# -gt 0 ]; do
    case $1 in
    --wm) wm=$2; shift 2 ;;
    --display) display_number=${2#:}; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "x11-session.sh: no command" >&2; exit 2; }
# The window manager's command line, and whether it manages windows.
case $wm in
none) wm_command=() ;;
mutter) wm_command=(mutter --x11 --replace --sm-disable) ;;
xfwm4) wm_command=(xfwm4 --compositor=on --vblank=xpresent --sm-client-disable) ;;
picom) wm_command=(picom --backend xrender) ;;
*) echo "x11-session.sh: no window manager '$wm'" >&2; exit 2 ;;
esac

runtime=$(mktemp -d /tmp/zappomat-x11.XXXXXX)
chmod 0755 "$runtime"
logs=${logs:-$runtime}
mkdir -p "$logs"
xvfb_pid=
dbus_pid=
wm_pid=
command_pid=
as_root=
[ "$(id -u)" = 0 ] && as_root=1

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null || true
    # The window manager before its server, so that it ends quietly.
    for pid in $wm_pid $dbus_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
    [ -n "$as_root" ] && rig_user_leave
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -n "$as_root" ]; then
    # shellcheck source=rig-user.sh
    . "$here/rig-user.sh"
    rig_user_enter
    home=$runtime/home
    mkdir -m 0700 "$home"
    chown "$rig_user:" "$home"
    as_wm_user=(runuser -u "$rig_user" --)
else
    home=$runtime/home
    mkdir -m 0700 "$home"
    as_wm_user=()
fi

# Xvfb names its display on fd 3 once it serves it; without --display it
# picks a free one, so parallel runs never meet on one.
Xvfb ${display_number:+":$display_number"} -screen 0 1280x1024x24 -dpi 96 -br -nolisten tcp \
    -noreset -displayfd 3 3>"$runtime/display" >"$logs/xvfb.log" 2>&1 8>&- &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$runtime/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$runtime/display" ]; then
    echo "FAIL: Xvfb did not start (see $logs/xvfb.log)" >&2
    exit 1
fi
display=":$(head -n1 "$runtime/display")"

if [ "$wm" != none ]; then
    # GSettings from memory: the defaults, with nothing to write; no map
    # and close animations, so that a window is whole once it shows.
    wm_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home"
        LANG="${LANG:-C.UTF-8}" DISPLAY="$display" NO_AT_BRIDGE=1 GTK_A11Y=none
        GSETTINGS_BACKEND=memory MUTTER_DEBUG_DISABLE_ANIMATIONS=1)
    "${as_wm_user[@]}" "${wm_env[@]}" dbus-daemon --session --fork --print-address=1 \
        --print-pid=1 >"$runtime/dbus" 2>"$logs/wm-dbus.log" 8>&-
    { read -r dbus_address; read -r dbus_pid; } <"$runtime/dbus"
    # Started without a subshell between, so that $! is the process whose
    # TERM ends the window manager (runuser hands it on).
    "${as_wm_user[@]}" "${wm_env[@]}" DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
        "${wm_command[@]}" >"$logs/wm.log" 2>&1 8>&- &
    wm_pid=$!
    manages=1
    [ "$wm" = picom ] && manages=
    if ! DISPLAY=$display /usr/bin/python3 -B -E -s - "$wm_pid" "$manages" 8>&- <<'EOF'; then
"""Waits up to 20 s for the compositor's selection and, where asked, the
window manager's check window (EWMH): the window on the root's
_NET_SUPPORTING_WM_CHECK that names itself there too."""
import os
import sys
import time

from Xlib import X, display, error

pid, manages = int(sys.argv[1]), bool(sys.argv[2])
d = display.Display()
screen = d.get_default_screen()
cm = d.intern_atom(f'_NET_WM_CM_S{screen}')
check = d.intern_atom('_NET_SUPPORTING_WM_CHECK')
root = d.screen().root


def checked(window):
    prop = window.get_full_property(check, X.AnyPropertyType)
    return prop.value[0] if prop and len(prop.value) == 1 else None


def ready():
    if d.get_selection_owner(cm) == X.NONE:
        return False
    if not manages:
        return True
    try:
        wm = checked(root)
        return wm is not None and checked(d.create_resource_object('window', wm)) == wm
    except error.XError:
        return False


deadline = time.monotonic() + 20
while not ready():
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        sys.exit(1)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.05)
EOF
        echo "FAIL: $wm did not start compositing on $display:" >&2
        cat "$logs/wm.log" >&2
        exit 1
    fi
fi

# In the background, so that a TERM to this script is handled at once.
env DISPLAY="$display" RIG_WM="$wm" "$@" 8>&- &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
