#!/usr/bin/env bash
# Runs a command inside a headless Wayland desktop of its own: a compositor
# with one 800x640 output at 60 Hz, XWayland where asked for, and a session
# D-Bus, all as an unprivileged user (compositors refuse to run as root or
# should not). Takes it all down on every way out; the command's exit status
# is the script's.
#
# Usage: wayland-session.sh [--compositor NAME] [--scale N] [--no-xwayland] -- COMMAND [ARG...]
#
# NAME is one of scripts/compositors/*.sh (default sway). COMMAND runs as
# that user with WAYLAND_DISPLAY, DISPLAY (XWayland, unless --no-xwayland),
# XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and RIG_COMPOSITOR (NAME) set,
# with what the compositor adds (sway: SWAYSOCK), and with RIG_DIR, a folder
# it may write to (removed afterwards). What it runs must be readable by
# that user: copy a build from a private folder into RIG_DIR.
# The user `zappomat-rig` is created when missing and removed again by the
# last of the parallel runs to end; a user that existed before stays.
#
# A compositor's file defines, for the variables runtime, scale, xwayland
# (yes or no), user, user_env (the command prefix that runs as the user),
# dbus_address and compositor_log:
#   compositor_start  starts it in the background and sets compositor_pid,
#                     a process whose TERM ends the compositor;
#   compositor_ready  returns 0 once clients may connect, with socket (the
#                     WAYLAND_DISPLAY name), x_display (XWayland's, when
#                     asked for) and compositor_env (more variables for
#                     COMMAND) set; it is called every 50 ms for 10 s.
set -euo pipefail

usage="usage: wayland-session.sh [--compositor NAME] [--scale N] [--no-xwayland] -- COMMAND [ARG...]"
compositor=sway
scale=1
xwayland=yes
while [ $# -gt 0 ]; do
    case $1 in
    --compositor) compositor=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    # For native Wayland clients only: no X display is taken, so that many
    # parallel runs leave the X display numbers to X servers of their own.
    --no-xwayland) xwayland=no; shift ;;
    --) shift; break ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "wayland-session.sh: no command" >&2; exit 2; }
definition=$(dirname "$0")/compositors/$compositor.sh
case $compositor in
*/* | .*) definition= ;;
esac
[ -n "$definition" ] && [ -f "$definition" ] \
    || { echo "wayland-session.sh: no compositor '$compositor' (scripts/compositors/)" >&2; exit 2; }
# shellcheck source=/dev/null
. "$definition"

# shellcheck source=rig-user.sh
. "$(dirname "$0")/rig-user.sh"
user=$rig_user
runtime=
compositor_pid=
dbus_pid=

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$runtime" ] && [ -n "$compositor_pid" ]; then
        # Ends the clients with the compositor.
        kill "$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
    fi
    [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null || true
    [ -n "$runtime" ] && rm -rf "$runtime"
    rig_user_leave
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

rig_user_enter

runtime=$(mktemp -d /tmp/zappomat-wayland.XXXXXX)
chown "$user:" "$runtime"
chmod 0700 "$runtime"
user_env=(runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime"
    XDG_RUNTIME_DIR="$runtime" LANG="${LANG:-C.UTF-8}")
as_user() { "${user_env[@]}" "$@" 8>&-; }

# The session bus the accessibility bus and the program's D-Bus use.
as_user dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$runtime/dbus" \
    2>"$runtime/dbus.log"
{ read -r dbus_address; read -r dbus_pid; } <"$runtime/dbus"

compositor_log=$runtime/compositor.log
compositor_start
socket=
x_display=
compositor_env=()
ready=
for _ in $(seq 200); do
    kill -0 "$compositor_pid" 2>/dev/null || break
    if compositor_ready; then
        ready=1
        break
    fi
    sleep 0.05
done
if [ -z "$ready" ]; then
    echo "FAIL: $compositor did not start:" >&2
    cat "$compositor_log" >&2
    exit 1
fi
display=()
[ -n "$x_display" ] && display=(DISPLAY="$x_display")

mkdir "$runtime/work"
chown "$user:" "$runtime/work"
status=0
as_user env WAYLAND_DISPLAY="$socket" "${display[@]}" "${compositor_env[@]}" \
    DBUS_SESSION_BUS_ADDRESS="$dbus_address" RIG_COMPOSITOR="$compositor" \
    RIG_DIR="$runtime/work" "$@" || status=$?
exit "$status"
