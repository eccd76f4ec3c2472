#!/bin/sh
# Runs a command on its own Xvfb display: xvfb.sh NUMBER COMMAND...
# The server is started for the command and killed after it.
set -u
display=":$1"
shift
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT INT TERM
tries=0
until xdpyinfo -display "$display" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb $display did not start"
        exit 1
    fi
    sleep 0.1
done
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
