#!/usr/bin/env bash
# Runs one end-to-end scenario (scenarios.py) against the built program in
# a headless Wayland desktop of its own (scripts/wayland-session.sh), as a
# native Wayland client or through XWayland, at an output scale of 1 or 2,
# under sway or another compositor of scripts/compositors/. At scale 2 the
# output has twice the pixels, so the desktop keeps its 800x640 logical size
# and the window fits.
# Usage: wayland.sh SCENARIO PROGRAM WORKDIR wayland|xcb [SCALE [COMPOSITOR]]
# The caller's E2E_* variables reach the scenario.
# E2E_TOOLS may name programs that a compositor's Screen runs (mutter's:
# mutter-frames); they are copied beside the scenarios.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --inside ]; then
    # As the desktop's user, in RIG_DIR's copy.
    scenario=$2 platform=$3 scale=$4 stage=$5
    if [ "$RIG_COMPOSITOR" = sway ] && [ "$scale" != 1 ]; then
        swaymsg output HEADLESS-1 mode "$((800 * scale))x$((640 * scale))@60Hz" >/dev/null
    fi
    export QT_QPA_PLATFORM=$platform QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    export E2E_PACKAGING=$stage/packaging
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null
    exec /usr/bin/python3 -B -E -s -u "$stage/scenarios.py" "$scenario" "$stage/zappomat" \
        "$stage/out"
fi

scenario=$1
program=$(realpath "$2")
work=$3
platform=$4
scale=${5:-1}
compositor=${6:-sway}
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -f "$work/failure.png" "$work"/program-*.log

# The desktop's user may not read the build tree: it gets copies, and a
# folder of its own for the logs and screenshots, copied back afterwards.
stage=$(mktemp -d /tmp/zappomat-e2e-wayland.XXXXXX)
trap 'cp "$stage"/out/* "$work"/ 2>/dev/null || true; rm -rf "$stage"' EXIT
cp "$program" "$stage/zappomat"
cp "$here"/*.py "$here/wayland.sh" "$stage/"
for tool in ${E2E_TOOLS:-}; do
    cp "$tool" "$stage/"
    chmod a+rx "$stage/$(basename "$tool")"
done
mkdir "$stage/out" "$stage/packaging"
cp "$here"/../../packaging/*.desktop "$here"/../../packaging/*.svg "$here"/../../packaging/*.png \
    "$stage/packaging/"
chmod 0755 "$stage"
chmod 0777 "$stage/out"
chmod -R a+rX "$stage"/*.py "$stage"/*.sh "$stage"/zappomat "$stage"/packaging

echo "Wayland desktop ($compositor) at scale $scale, QT_QPA_PLATFORM=$platform, scenario $scenario"
# A native client needs no XWayland, nor the X display number it takes.
options=(--compositor "$compositor" --scale "$scale")
[ "$platform" = wayland ] && options+=(--no-xwayland)
# The desktop's user starts with an empty environment.
forward=()
while read -r name; do forward+=("$name=${!name}"); done < <(compgen -e | grep '^E2E_' || true)
status=0
bash "$here/../../scripts/wayland-session.sh" "${options[@]}" -- \
    env "${forward[@]}" bash "$stage/wayland.sh" --inside "$scenario" "$platform" "$scale" \
    "$stage" || status=$?
exit "$status"
