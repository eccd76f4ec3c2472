# weston 10 for scripts/wayland-session.sh: its headless backend with pixman
# rendering, one 800x640 output (in desktop pixels, at any scale), and its
# desktop shell on a black background with no panel, no animations and no
# screen lock, so that windows keep the size they ask for and a message box
# is a window of its own. The headless backend has no input devices: the
# rig's module (bench/weston/module, built as weston-rig.so; its path in
# WESTON_RIG_MODULE) adds a pointer and reports frames and windows on the
# socket it names in WESTON_RIG for the command.
#
# weston schedules a repaint repaint-window ms before the next frame is
# due (60 Hz on this backend); its headless output presents a frame 16 ms
# after drawing it. The default window of 7 ms gives a frame every 25 ms
# (40 Hz); 16 ms gives one every 17.2 ms (58 Hz), as near to 60 Hz as this
# backend comes: weston waits at least 1 ms for its next repaint.
# Sourced; see wayland-session.sh for the functions' contract.

compositor_start() {
    [ -r "${WESTON_RIG_MODULE:-}" ] \
        || { echo "weston.sh: WESTON_RIG_MODULE names no readable module" >&2; return 1; }
    # The module, readable by the desktop's user.
    install -m 0644 -o "$user" "$WESTON_RIG_MODULE" "$runtime/weston-rig.so"
    cat >"$runtime/weston.ini" <<CONFIG
[core]
repaint-window=16
idle-time=0

[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[input-method]
path=
CONFIG
    chown "$user:" "$runtime/weston.ini"
    local options=(--backend=headless-backend.so --use-pixman --shell=desktop-shell.so
        --width=$((800 * scale)) --height=$((640 * scale)) --scale="$scale"
        --config="$runtime/weston.ini" --modules="$runtime/weston-rig.so")
    [ "$xwayland" = yes ] && options+=(--xwayland)
    # Started without a subshell between, so that $! is runuser, which
    # hands the TERM of the clean-up on to weston.
    "${user_env[@]}" env DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
        weston "${options[@]}" >"$compositor_log" 2>&1 8>&- &
    compositor_pid=$!
}

compositor_ready() {
    local ready=$runtime/weston-rig.ready line
    [ -s "$ready" ] || return 1
    while IFS= read -r line; do
        case $line in
        WAYLAND_DISPLAY=*) socket=${line#WAYLAND_DISPLAY=} ;;
        DISPLAY=*) [ "$xwayland" = yes ] && x_display=${line#DISPLAY=} ;;
        esac
    done <"$ready"
    [ -n "$socket" ] || return 1
    [ "$xwayland" = no ] || [ -n "$x_display" ] || return 1
    compositor_env=(WESTON_RIG="$runtime/weston-rig")
}
