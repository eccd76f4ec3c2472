# mutter 43 (GNOME) for scripts/wayland-session.sh: headless with one
# virtual 800x640 monitor at 60 Hz, XWayland where asked for, and PipeWire
# with WirePlumber for its screencasts. libmutter runs in mutter-host.py,
# as /usr/bin/mutter runs it, to list its windows on D-Bus as well. Windows
# keep the size they ask for (no auto-maximize), and appear without
# animations. WirePlumber starts once PipeWire listens: it gives up at once
# where PipeWire does not answer yet, and no screencast is linked then. It
# may still link one some seconds after the session is ready on a loaded
# machine: its readers wait for their first frame. Sourced; see
# wayland-session.sh for the functions' contract.

compositor_start() {
    local options=(--headless --wayland --virtual-monitor 800x640@60)
    [ "$xwayland" = yes ] || options+=(--no-x11)
    mkdir -p "$runtime/.config/glib-2.0/settings"
    printf '[org/gnome/mutter]\nauto-maximize=false\n' \
        >"$runtime/.config/glib-2.0/settings/keyfile"
    cp "$(dirname "${BASH_SOURCE[0]}")/mutter-host.py" "$runtime/"
    chown -R "$user:" "$runtime/.config" "$runtime/mutter-host.py"
    # One process for the clean-up's TERM: it ends mutter, then PipeWire.
    # shellcheck disable=SC2016
    "${user_env[@]}" env DBUS_SESSION_BUS_ADDRESS="$dbus_address" GSETTINGS_BACKEND=keyfile \
        MUTTER_DEBUG_DISABLE_ANIMATIONS=1 GI_TYPELIB_PATH=/usr/lib/x86_64-linux-gnu/mutter-11 \
        sh -c 'pipewire & p=$!
            while [ ! -S "$XDG_RUNTIME_DIR/pipewire-0" ] && kill -0 $p 2>/dev/null; do
                sleep 0.02
            done
            wireplumber & w=$!; python3 "$@" & m=$!
            trap "kill \$m; wait \$m; kill \$w \$p; wait" TERM
            wait $m; kill $w $p; wait' sh "$runtime/mutter-host.py" "${options[@]}" \
        >"$compositor_log" 2>&1 8>&- &
    compositor_pid=$!
}

compositor_ready() {
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -e "$runtime/mutter-ready" ] && [ -S "$runtime/pipewire-0" ] || return 1
    if [ "$xwayland" = yes ]; then
        x_display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$compositor_log")
        local authority
        authority=$(ls "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1 || true)
        [ -n "$x_display" ] && [ -n "$authority" ] || return 1
        compositor_env=(XAUTHORITY="$authority")
    fi
}
