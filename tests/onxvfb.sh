#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb at 96 dpi), on a display
# that the server picks itself, so that parallel runs never meet, and ends
# the server after it. The command's exit status is the script's.
# Usage: onxvfb.sh COMMAND [ARG...]
set -euo pipefail

runtime=$(mktemp -d /tmp/zappomat-xvfb.XXXXXX)
server=
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$runtime"' EXIT
Xvfb -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset -displayfd 3 \
    3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 200); do
    [ -s "$runtime/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$runtime/display" ]; then
    echo "FAIL: Xvfb did not start:"
    cat "$runtime/xvfb.log"
    exit 1
fi
status=0
DISPLAY=":$(head -n1 "$runtime/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$@" \
    || status=$?
exit "$status"
