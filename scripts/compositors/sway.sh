# sway 1.7 (wlroots) for scripts/wayland-session.sh: one headless 800x640
# output at 60 Hz (or at $refresh Hz, which a file that sources this one
# may set, as sway-144.sh does), pixman rendering, no input devices of its
# own (clients bring a virtual pointer), a black background and no borders.
# Sourced; see wayland-session.sh for the functions' contract.

compositor_start() {
    cat >"$runtime/config" <<CONFIG
output HEADLESS-1 mode 800x640@${refresh:-60}Hz scale $scale position 0 0
output HEADLESS-1 bg #000000 solid_color
xwayland $([ "$xwayland" = yes ] && echo force || echo disable)
default_border none
focus_follows_mouse no
exec sh -c 'echo "\$DISPLAY" > "$runtime/x-display"; touch "$runtime/started"'
CONFIG
    chown "$user:" "$runtime/config"
    # Started without a subshell between, so that $! is runuser, which
    # hands the TERM of the clean-up on to sway.
    "${user_env[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
        sway --config "$runtime/config" >"$compositor_log" 2>&1 8>&- &
    compositor_pid=$!
}

compositor_ready() {
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    local swaysock
    swaysock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -n "$swaysock" ] && [ -e "$runtime/started" ] || return 1
    if [ "$xwayland" = yes ]; then
        [ -s "$runtime/x-display" ] || return 1
        x_display=$(cat "$runtime/x-display")
    fi
    compositor_env=(SWAYSOCK="$swaysock")
}
