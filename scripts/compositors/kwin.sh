# kwin_wayland 5.27 (KDE) for scripts/wayland-session.sh: its virtual
# backend, one 800x640 output at 60 Hz, OpenGL through llvmpipe, no lock
# screen, global shortcuts or activities, and no window borders (a forced
# window rule), so that a window's frame is its client area. Clients press
# through org_kde_kwin_fake_input and take screenshots and run scripts over
# D-Bus (ScreenShot2, Scripting): both checks of who asks are off, as
# nobody but the rig's own clients connect.
# /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that
# the kernel refuses to grant here, even to root, so a copy without it runs.
# XWayland, when asked for, is KWin's own; it names its display to the
# program KWin starts once it is up.
# Sourced; see wayland-session.sh for the functions' contract.

compositor_start() {
    cp /usr/bin/kwin_wayland "$runtime/kwin_wayland"
    mkdir -p "$runtime/.config"
    cat >"$runtime/.config/kwinrulesrc" <<'RULES'
[General]
count=1
rules=1

[1]
Description=no borders
noborder=true
noborderrule=2
RULES
    cat >"$runtime/kwin-started.sh" <<'STARTED'
#!/bin/sh
echo "$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"
touch "$XDG_RUNTIME_DIR/started"
STARTED
    chmod 0755 "$runtime/kwin-started.sh"
    chown -R "$user:" "$runtime/kwin_wayland" "$runtime/.config" "$runtime/kwin-started.sh"
    local x=()
    [ "$xwayland" = yes ] && x=(--xwayland)
    # Started without a subshell between, so that $! is runuser, which
    # hands the TERM of the clean-up on to KWin.
    "${user_env[@]}" env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
        "$runtime/kwin_wayland" --virtual --width 800 --height 640 --scale "$scale" \
        --no-lockscreen --no-global-shortcuts --no-kactivities "${x[@]}" \
        -- "$runtime/kwin-started.sh" >"$compositor_log" 2>&1 8>&- &
    compositor_pid=$!
}

compositor_ready() {
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -e "$runtime/started" ] || return 1
    [ "$xwayland" = yes ] && x_display=$(cat "$runtime/x-display")
    compositor_env=()
}
