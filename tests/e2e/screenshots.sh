#!/usr/bin/env bash
# Writes start.png, disc.png and results.png of the program's window (the
# start screen, a red disc, the results of a test whose discs were
# answered) to OUTDIR, taken in a private X server at 96 dpi. About 80 s.
# Usage: tests/e2e/screenshots.sh OUTDIR [PROGRAM]
# PROGRAM defaults to the CI build, build/ci/app/zappomat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: screenshots.sh OUTDIR [PROGRAM]}
program=${2:-$here/../../build/ci/app/zappomat}
exec bash "$here/run.sh" screenshots "$program" "$out"
