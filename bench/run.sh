#!/usr/bin/env bash
# Builds the program and the timing benchmark, and the program as it was
# at a798b2d (before the disc's onset waited for its presentation) in
# build/before, then runs the benchmark inside the headless Wayland desktop
# of scripts/wayland-session.sh and prints a table per program, with a
# column group per display system: bare X (an Xvfb of its own), XWayland,
# native Wayland with the output repainting and with it idle.
#
# Options go to the bench (--help lists them) and override the run's
# length set here: 2 simple tests, 1 discrimination test, 5 start-ups and
# 5 s idle counts per program and display system. --smoke runs one simple
# test per display system of today's program only. --desk or --program
# replace the default display systems or programs.
set -euo pipefail
cd "$(dirname "$0")/.."
before_commit=a798b2d

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target zappomat-bench bare-window zappomat

desks=(--desk bare-x --desk xwayland --desk wayland --desk wayland-idle)
programs=()
smoke=
for a in "$@"; do
    case $a in
    --desk) desks=() ;;
    --program) programs=(--none) ;;
    --smoke) smoke=1 ;;
    esac
done
if [ ${#programs[@]} -eq 0 ]; then
    programs=(--program build/default/app/zappomat --label after)
    if [ -z "$smoke" ]; then
        src=build/before/src
        rm -rf "$src"
        mkdir -p "$src"
        git archive "$before_commit" | tar -x -C "$src"
        cmake -S "$src" -B build/before/build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DBUILD_TESTING=OFF >/dev/null
        cmake --build build/before/build -j"$(nproc)" --target zappomat
        programs=(--program build/before/build/app/zappomat --label "before ($before_commit)"
                  "${programs[@]}")
    fi
else
    programs=()
fi
length=(--simple 2 --discrimination 1 --load 0 --startup-runs 5 --idle-seconds 5)
exec bash bench/rig.sh build/default "${length[@]}" "${desks[@]}" "${programs[@]}" "$@"
