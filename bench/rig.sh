#!/usr/bin/env bash
# Runs the built bench inside a headless Wayland desktop of
# scripts/wayland-session.sh, under sway or the compositor --compositor
# names. The bench, the bare windows and each program (--program PATH) are
# copied first to a folder the desktop's unprivileged user may read; the
# results file (--results FILE) is written there and appended to FILE
# afterwards; the other arguments go to the bench as they are. weston gets
# the rig's module of BUILD_DIR.
#
# Usage: rig.sh BUILD_DIR [--compositor NAME] [BENCH ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
export WESTON_RIG_MODULE=${WESTON_RIG_MODULE:-$build/bench/weston/weston-rig.so}
session=()
if [ "${1:-}" = --compositor ]; then
    session=(--compositor "$2")
    shift 2
fi

stage=$(mktemp -d /tmp/zappomat-bench.XXXXXX)
trap 'rm -rf "$stage"' EXIT
chmod 0755 "$stage"
cp "$build/bench/zappomat-bench" "$build/bench/bare-window" "$build/bench/bare-label" "$stage/"
args=(--bare-window "$stage/bare-window" --bare-label "$stage/bare-label")
n=0
results=
mkdir "$stage/out"
chmod 0777 "$stage/out"
while [ $# -gt 0 ]; do
    if [ "$1" = --program ]; then
        n=$((n + 1))
        cp "$2" "$stage/program-$n"
        args+=(--program "$stage/program-$n")
        shift 2
    elif [ "$1" = --results ]; then
        results=$2
        args+=(--results "$stage/out/results")
        shift 2
    else
        args+=("$1")
        shift
    fi
done
[ "$n" -gt 0 ] || { cp "$build/app/zappomat" "$stage/program-0"; args+=(--program "$stage/program-0"); }
chmod -R a+rX "$stage"
status=0
bash "$here/../scripts/wayland-session.sh" "${session[@]}" -- "$stage/zappomat-bench" \
    "${args[@]}" || status=$?
if [ -n "$results" ] && [ -f "$stage/out/results" ]; then
    cat "$stage/out/results" >>"$results"
fi
exit "$status"
