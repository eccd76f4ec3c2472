# Sourced: wine_prefix_enter TEMPLATE DIR makes DIR/prefix a Wine prefix of
# its own from prefix.sh's TEMPLATE, points Wine at it, with DIR/home as
# HOME, and starts its server; wine_prefix_leave ends every process of that
# prefix, and only those, and removes the server's directory.

wine_prefix_enter() {
    local template=$1 dir=$2
    # The prefix's files are only read, so hard links serve; the registry,
    # which Wine rewrites, is a copy of its own.
    mkdir "$dir/prefix" "$dir/home"
    cp -al "$template/drive_c" "$template/dosdevices" "$dir/prefix/"
    cp "$template"/*.reg "$template/.update-timestamp" "$dir/prefix/"
    export WINEPREFIX=$dir/prefix HOME=$dir/home WINEDEBUG=-all
    # Debian's Wine names the server's directory in the prefix at its first
    # start; processes that start together on a new prefix race for that,
    # and the losers end. One server first, then, which returns once it
    # serves.
    wineserver -p
}

wine_prefix_leave() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ -s "$WINEPREFIX/wineserver" ]; then
        rm -rf "${TMPDIR:-/tmp}/$(cat "$WINEPREFIX/wineserver")"
    fi
}
