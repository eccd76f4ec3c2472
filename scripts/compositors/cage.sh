# cage 0.1.4 (a wlroots kiosk) for scripts/wayland-session.sh, nested on
# an Xvfb of its own: its one output is an 800x640 window there, at the X
# server's pace (no vertical blank). Not headless: cage 0.1.4 has no
# virtual pointer or keyboard (they came with 0.1.5), so on wlroots'
# headless backend nothing could press; nested, a press through XTest on
# the Xvfb reaches cage as a person's does, and a grab of the Xvfb shows
# what the output shows. COMMAND gets the Xvfb's display as
# RIG_HOST_DISPLAY. cage always offers XWayland (started when the first X
# client comes), --no-xwayland or not; its display is DISPLAY.
# cage runs one program of its own and ends with it: that is a holder that
# names XWayland's display and sleeps; the clients connect to the socket.
# -d: clients draw no decoration of their own. Qt's title bar has a close
# button, but Qt 6.4 drops its close while a modal message box blocks the
# window, so a person could not close the program then; without it, cage
# offers no close at all (tests/e2e/cagescreen.py).
# Sourced; see wayland-session.sh for the functions' contract.

compositor_start() {
    cat >"$runtime/cage-holder.sh" <<'HOLDER'
#!/bin/sh
echo "$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"
echo $$ >"$XDG_RUNTIME_DIR/holder.pid"
exec sleep infinity
HOLDER
    cat >"$runtime/cage-nested.sh" <<'NESTED'
#!/bin/bash
# As the rig user: the Xvfb, then cage on it; TERM ends both. cage ends
# once its own client has ended, and waits for it before that.
set -u
Xvfb -screen 0 800x640x24 -dpi 96 -nolisten tcp -noreset -displayfd 3 \
    3>"$XDG_RUNTIME_DIR/host-display" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
xvfb=$!
cage=
end() {
    [ -s "$XDG_RUNTIME_DIR/holder.pid" ] && kill "$(cat "$XDG_RUNTIME_DIR/holder.pid")" 2>/dev/null
    [ -n "$cage" ] && wait "$cage"
    kill "$xvfb" 2>/dev/null
    wait
    exit 0
}
trap end TERM INT
for _ in $(seq 200); do [ -s "$XDG_RUNTIME_DIR/host-display" ] && break; sleep 0.05; done
host=:$(cat "$XDG_RUNTIME_DIR/host-display")
echo "$host" >"$XDG_RUNTIME_DIR/host-display"
DISPLAY=$host WLR_BACKENDS=x11 WLR_RENDERER=pixman cage -d -- "$XDG_RUNTIME_DIR/cage-holder.sh" &
cage=$!
# wlroots opens its output window at 1024x768; resized, the output follows.
for _ in $(seq 200); do
    output=$(DISPLAY=$host xwininfo -root -children 2>/dev/null | awk '/^ +0x/ { print $1; exit }')
    [ -n "$output" ] && break
    sleep 0.05
done
DISPLAY=$host xdotool windowsize "$output" 800 640
for _ in $(seq 200); do
    DISPLAY=$host xwininfo -id "$output" 2>/dev/null | grep -q 'Width: 800' && break
    sleep 0.05
done
touch "$XDG_RUNTIME_DIR/started"
wait "$cage"
end
NESTED
    chmod 0755 "$runtime/cage-holder.sh" "$runtime/cage-nested.sh"
    "${user_env[@]}" env DBUS_SESSION_BUS_ADDRESS="$dbus_address" \
        "$runtime/cage-nested.sh" >"$compositor_log" 2>&1 8>&- &
    compositor_pid=$!
}

compositor_ready() {
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -e "$runtime/started" ] && [ -s "$runtime/x-display" ] || return 1
    [ "$xwayland" = yes ] && x_display=$(cat "$runtime/x-display")
    compositor_env=(RIG_HOST_DISPLAY="$(cat "$runtime/host-display")")
}
