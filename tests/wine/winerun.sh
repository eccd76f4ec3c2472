#!/usr/bin/env bash
# Runs a command, a Windows program through wine as a rule, in a Wine prefix
# of its own without a display, and ends the prefix's processes after it;
# the command's exit status is the script's.
# Usage: winerun.sh TEMPLATE COMMAND [ARG...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wineprefix.sh
. "$here/wineprefix.sh"
template=$1
shift
runtime=$(mktemp -d /tmp/zappomat-wine.XXXXXX)
trap 'wine_prefix_leave; rm -rf "$runtime"' EXIT
wine_prefix_enter "$template" "$runtime"
unset DISPLAY WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
