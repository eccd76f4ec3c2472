# Sourced: wine_prefix_enter TEMPLATE DIR makes DIR/prefix a Wine prefix of
# its own from prefix.sh's TEMPLATE and points Wine at it, with DIR/home as
# HOME; wine_prefix_leave ends every process of that prefix, and only those.

wine_prefix_enter() {
    local template=$1 dir=$2
    # The prefix's files are only read, so hard links serve; the registry,
    # which Wine rewrites, is a copy of its own.
    mkdir "$dir/prefix" "$dir/home"
    cp -al "$template/drive_c" "$template/dosdevices" "$dir/prefix/"
    cp "$template"/*.reg "$template/.update-timestamp" "$dir/prefix/"
    export WINEPREFIX=$dir/prefix HOME=$dir/home WINEDEBUG=-all
}

wine_prefix_leave() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
