#!/usr/bin/env bash
# Starts the program where no display can be opened, and checks what the
# user gets: one line that names the variables to check, exit status 1,
# no abort. The offscreen platform must still start, and Qt's notes from
# its start (offscreen-note: a setting Qt does not know) reach stderr.
# Usage: nodisplay.sh CASE PROGRAM
set -uo pipefail

case=$1
program=$2
expected='zappomat: Keine grafische Anzeige erreichbar. Bitte DISPLAY oder WAYLAND_DISPLAY prüfen (und QT_QPA_PLATFORM, falls gesetzt).'
runtime=$(mktemp -d /tmp/zappomat-nodisplay.XXXXXX)
trap 'rm -rf "$runtime"' EXIT

# Nothing of the caller's session may leak in.
while read -r name; do unset "$name"; done < <(compgen -e | grep '^QT_' || true)
unset DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE
export XDG_RUNTIME_DIR=$runtime
ulimit -c 0

case $case in
    unset) ;;
    x11-unreachable)
        # A display number no server uses: no socket, and no TCP.
        n=65000
        while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
        export DISPLAY=":$n"
        ;;
    wayland-unreachable)
        export WAYLAND_DISPLAY=zappomat-nowhere QT_QPA_PLATFORM=wayland
        ;;
    offscreen | offscreen-note)
        export QT_QPA_PLATFORM=offscreen
        note=
        if [ "$case" = offscreen-note ]; then
            export QT_SCALE_FACTOR_ROUNDING_POLICY=Nonsense
            note='Unknown scale factor rounding policy: Nonsense.'
        fi
        "$program" 2>"$runtime/stderr" &
        pid=$!
        sleep 2
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            echo "FAIL: the program ended on the offscreen platform with status $?"
            cat "$runtime/stderr"
            exit 1
        fi
        kill -TERM "$pid"
        wait "$pid"
        status=$?
        if [ "$status" -ne 0 ] || { [ -z "$note" ] && [ -s "$runtime/stderr" ]; } \
            || { [ -n "$note" ] && ! grep -qF "$note" "$runtime/stderr"; }; then
            echo "FAIL: $case, SIGTERM gave status $status, expected 0 and ${note:-no output}; stderr:"
            cat "$runtime/stderr"
            exit 1
        fi
        echo "PASS: $case started, ended by SIGTERM with status 0${note:+, the note passed on}"
        exit 0
        ;;
    *) echo "unknown case $case"; exit 2 ;;
esac

timeout 30 "$program" >"$runtime/stdout" 2>"$runtime/stderr"
status=$?
stderr=$(cat "$runtime/stderr")
failed=0
if [ "$status" -ne 1 ]; then
    echo "FAIL: exit status $status, expected 1 (134 is an abort)"
    failed=1
fi
if [ "$stderr" != "$expected" ]; then
    echo "FAIL: stderr is not the one line expected"
    echo "  expected: $expected"
    echo "  seen:     $stderr"
    failed=1
fi
if [ -s "$runtime/stdout" ]; then
    echo "FAIL: output on stdout: $(cat "$runtime/stdout")"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "PASS: $case: status 1 and the one line"
exit "$failed"
