#!/usr/bin/env bash
# Runs the randomised driver over the test procedure as a Linux and as a
# Windows program (winerun.sh) with the same arguments: the same logic
# built by either compiler must check out and report the same counts.
# Usage: samelogic.sh TEMPLATE LINUX_PROGRAM WINDOWS_PROGRAM ARG...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
template=$1 linux=$2 windows=$3
shift 3
linux_report=$("$linux" "$@")
windows_report=$(bash "$here/winerun.sh" "$template" wine "$windows" "$@" | tr -d '\r')
echo "$windows_report"
if [ "$linux_report" != "$windows_report" ]; then
    echo "FAIL: the Linux program reports otherwise:"
    echo "$linux_report"
    exit 1
fi
echo "ok: the same report on Linux and Windows"
