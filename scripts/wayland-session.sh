#!/usr/bin/env bash
# Runs a command inside a headless Wayland desktop of its own: sway with one
# 800x640 output at 60 Hz, XWayland, and a session D-Bus, all as an
# unprivileged user (sway refuses to run as root). Takes it all down on
# every way out; the command's exit status is the script's.
#
# Usage: wayland-session.sh [--scale N] [--no-xwayland] -- COMMAND [ARG...]
#
# COMMAND runs as that user with WAYLAND_DISPLAY, DISPLAY (XWayland, unless
# --no-xwayland), SWAYSOCK, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS
# set, and with RIG_DIR, a folder it may write to (removed afterwards). What it runs must
# be readable by that user: copy a build from a private folder into RIG_DIR.
# The user `zappomat-rig` is created when missing and removed again by the
# last of the parallel runs to end; a user that existed before stays.
set -euo pipefail

scale=1
xwayland=force
while [ $# -gt 0 ]; do
    case $1 in
    --scale) scale=$2; shift 2 ;;
    # For native Wayland clients only: no X display is taken, so that many
    # parallel runs leave the X display numbers to X servers of their own.
    --no-xwayland) xwayland=disable; shift ;;
    --) shift; break ;;
    *) echo "usage: wayland-session.sh [--scale N] [--no-xwayland] -- COMMAND [ARG...]" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "wayland-session.sh: no command" >&2; exit 2; }

user=zappomat-rig
lock=/run/zappomat-rig.lock
users_lock=/run/zappomat-rig.users
created_mark=/run/zappomat-rig.created
runtime=
sway_pid=
dbus_pid=

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$runtime" ] && [ -n "$sway_pid" ]; then
        # Ends the clients with the compositor.
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null || true
    [ -n "$runtime" ] && rm -rf "$runtime"
    # The last run to end removes the user, if a run created it.
    exec 8>&- 9>&-
    (
        flock 9
        if flock -n -x 8 && [ -e "$created_mark" ]; then
            for _ in $(seq 40); do pgrep -u "$user" >/dev/null || break; sleep 0.05; done
            userdel "$user" 2>/dev/null || true
            rm -f "$created_mark"
        fi
    ) 9>"$lock" 8>"$users_lock"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Every run holds a shared lock on $users_lock while it lives; creating the
# user and taking that lock happen under $lock, so that no run removes the
# user while another one is about to use it.
exec 9>"$lock"
flock 9
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    : >"$created_mark"
fi
exec 8>"$users_lock"
flock -s 8
exec 9>&-

runtime=$(mktemp -d /tmp/zappomat-wayland.XXXXXX)
chown "$user:" "$runtime"
chmod 0700 "$runtime"
user_env=(runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime"
    XDG_RUNTIME_DIR="$runtime" LANG="${LANG:-C.UTF-8}")
as_user() { "${user_env[@]}" "$@" 8>&-; }

cat >"$runtime/config" <<CONFIG
output HEADLESS-1 mode 800x640@60Hz scale $scale position 0 0
output HEADLESS-1 bg #000000 solid_color
xwayland $xwayland
default_border none
focus_follows_mouse no
exec sh -c 'echo "\$DISPLAY" > "$runtime/x-display"; touch "$runtime/started"'
CONFIG
chown "$user:" "$runtime/config"

# The session bus the accessibility bus and the program's D-Bus use.
as_user dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$runtime/dbus" \
    2>"$runtime/dbus.log"
{ read -r dbus_address; read -r dbus_pid; } <"$runtime/dbus"

# Started without a subshell between, so that $! is runuser, which hands
# the TERM of the clean-up on to sway.
"${user_env[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
    sway --config "$runtime/config" >"$runtime/sway.log" 2>&1 8>&- &
sway_pid=$!

socket=
for _ in $(seq 200); do
    kill -0 "$sway_pid" 2>/dev/null || break
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    swaysock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
    if [ -n "$socket" ] && [ -n "$swaysock" ] && [ -e "$runtime/started" ] \
        && { [ "$xwayland" = disable ] || [ -s "$runtime/x-display" ]; }; then
        break
    fi
    socket=
    sleep 0.05
done
if [ -z "$socket" ]; then
    echo "FAIL: sway did not start:" >&2
    cat "$runtime/sway.log" >&2
    exit 1
fi
x_display=$(cat "$runtime/x-display")
display=()
[ -n "$x_display" ] && display=(DISPLAY="$x_display")

mkdir "$runtime/work"
chown "$user:" "$runtime/work"
status=0
as_user env WAYLAND_DISPLAY="$socket" "${display[@]}" SWAYSOCK="$swaysock" \
    DBUS_SESSION_BUS_ADDRESS="$dbus_address" RIG_DIR="$runtime/work" "$@" || status=$?
exit "$status"
