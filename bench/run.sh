#!/usr/bin/env bash
# Builds the program and the timing benchmark, and the program as it was
# at c36b29b (before this round of work on compositors) in build/before,
# and the Windows build in build/windows (the wine desk runs that one only),
# then runs the benchmark on every display system it knows, or those
# named with --desk: each compositor's desks inside a session of their own
# (scripts/wayland-session.sh, through bench/rig.sh), the desks that start
# their own X server directly. It prints a table per program with a column
# group per display system and a summary with a row per display system,
# before against after, and keeps the results in build/bench-results.
#
# Options go to the bench (--help lists them and the desks) and override
# the run's length set here: 2 simple tests, 1 discrimination test, 5
# start-ups and 5 s idle counts per program and display system. --smoke
# runs one simple test per display system of today's program only.
# --program replaces the default programs.
set -euo pipefail
cd "$(dirname "$0")/.."
before_commit=c36b29b

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target zappomat-bench bare-window bare-label zappomat
# The Windows build and the bench's Windows programs, for the wine desk.
cmake --workflow --preset windows >/dev/null
bench=build/default/bench/zappomat-bench

desks=()
programs=()
smoke=
rest=()
while [ $# -gt 0 ]; do
    case $1 in
    --desk) desks+=("$2"); shift 2; continue ;;
    --program) programs=(--none) ;;
    --smoke) smoke=1 ;;
    esac
    rest+=("$1")
    shift
done
if [ ${#desks[@]} -eq 0 ]; then
    mapfile -t desks < <("$bench" --list-desks | cut -f1)
fi
if [ ${#programs[@]} -eq 0 ]; then
    programs=(--program build/default/app/zappomat --label after --exe build/windows/zappomat.exe)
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

# Each desk's session, in the order the desks were asked for.
declare -A session_of
while IFS=$'\t' read -r name session; do
    session_of[$name]=$session
done < <("$bench" --list-desks)
sessions=()
for d in "${desks[@]}"; do
    s=${session_of[$d]:-}
    [ -n "$s" ] || { echo "run.sh: no desk '$d' ($bench --list-desks)" >&2; exit 2; }
    [[ " ${sessions[*]} " == *" $s "* ]] || sessions+=("$s")
done

results=build/bench-results
rm -f "$results"
status=0
for s in "${sessions[@]}"; do
    own=()
    for d in "${desks[@]}"; do
        [ "${session_of[$d]}" = "$s" ] && own+=(--desk "$d")
    done
    echo "[run] session $s: ${own[*]}" >&2
    if [ "$s" = - ]; then
        # An X server of the bench's own; a runtime directory of its own,
        # so that its accessibility bus meets no other session's.
        runtime=$(mktemp -d /tmp/zappomat-bench-runtime.XXXXXX)
        XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$bench" "${length[@]}" "${own[@]}" \
            "${programs[@]}" "${rest[@]}" --results "$results" >/dev/null || status=1
        rm -rf "$runtime"
    else
        bash bench/rig.sh build/default --compositor "$s" "${length[@]}" "${own[@]}" \
            "${programs[@]}" "${rest[@]}" --results "$results" >/dev/null || status=1
    fi
done
"$bench" --report "$results"
exit "$status"
