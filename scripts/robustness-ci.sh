#!/usr/bin/env bash
# The event driver under sanitizers, each in a build of its own:
#  1. 10^7 events and the logic soak under AddressSanitizer and
#     UndefinedBehaviorSanitizer (gcc, build/sanitize), every corpus entry
#     replayed, and the real window's hostile-use tests in the same build;
#  2. a short libFuzzer run (clang, build/fuzz) from the committed corpus.
# FUZZ_SECONDS (default 60) bounds the fuzz run; scripts/robustness-long.sh
# runs both for longer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
events=${DRIVER_EVENTS:-10000000}
fuzz_seconds=${FUZZ_SECONDS:-60}
corpus=tests/robustness/corpus

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== Sanitizer build (build/sanitize)"
cmake -S . -B build/sanitize -DZAPPOMAT_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build/sanitize --target robustness_drive robustness_soak -j"$jobs" >/dev/null
echo "== $events events under ASan+UBSan"
build/sanitize/tests/robustness/robustness_drive --seed 1 --events "$events" --runs 1000
for entry in "$corpus"/*; do
    build/sanitize/tests/robustness/robustness_drive --replay "$entry" >/dev/null
done
echo "replayed $(ls "$corpus" | wc -l) corpus entries"
build/sanitize/tests/robustness/robustness_soak --tests 10000

echo "== The real window under hostile use, under ASan+UBSan"
cmake --build build/sanitize -j"$jobs" --target zappomat tst_windowsizes tst_windowscales \
    tst_windowlocales tst_pressbursts tst_closing >/dev/null
# Qt keeps caches and plugins until the process ends, which the leak
# checker would report; memory errors and undefined behaviour still fail.
# The largest window needs gigabytes and the soak measures memory: both
# run in the ordinary build.
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    ctest -R '^robustness_window_' -E 'largest|soak' -j"$jobs" --output-on-failure)

echo "== libFuzzer build (build/fuzz, clang)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DZAPPOMAT_WERROR=ON -DZAPPOMAT_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    >/dev/null
cmake --build build/fuzz --target robustness_fuzz -j"$jobs" >/dev/null
mkdir -p build/fuzz/corpus build/fuzz/findings
echo "== libFuzzer for ${fuzz_seconds}s"
if ! build/fuzz/tests/robustness/robustness_fuzz -max_total_time="$fuzz_seconds" -runs=50000000 \
        -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 \
        build/fuzz/corpus "$corpus" >build/fuzz/fuzz.log 2>&1; then
    tail -n 80 build/fuzz/fuzz.log
    echo "robustness-ci: the fuzzer found a failure; its input is in build/fuzz/findings/"
    exit 1
fi
grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added)' build/fuzz/fuzz.log
echo "robustness-ci: passed"
