#!/usr/bin/env bash
# Makes the Wine prefix that every Wine test copies (run.sh), once: wineboot
# takes some 12 s, a copy of hard links a few ms. Made anew when Wine
# changed, as Wine would otherwise update a copy, and with it the shared
# files, in place.
# Usage: prefix.sh DIR
set -euo pipefail

target=$1
inf=/usr/share/wine/wine.inf
if [ -f "$target/.update-timestamp" ] &&
    [ "$(tr -d '\r\n' <"$target/.update-timestamp")" = "$(stat -c %Y "$inf")" ]; then
    echo "Wine prefix $target is up to date"
    exit 0
fi

work=$(mktemp -d "$target.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
started=$(date +%s%N)
# No display: nothing of the boot needs one. No Mono or Gecko: neither is
# installed, and the programs under test use neither.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$work/wineboot.log" 2>&1
WINEPREFIX="$work/prefix" wineserver -w
# The server's directory, which Debian's Wine names in the prefix, is
# made anew by whoever starts the next server.
if [ -s "$work/prefix/wineserver" ]; then
    rm -rf "${TMPDIR:-/tmp}/$(cat "$work/prefix/wineserver")" "$work/prefix/wineserver"
fi
echo "wineboot -i took $((($(date +%s%N) - started) / 1000000)) ms"
rm -rf "$target"
mv "$work/prefix" "$target"
