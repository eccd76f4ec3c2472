#!/usr/bin/env bash
# Builds the hardened Debian package and checks it the way a Debian user
# meets it: desktop and AppStream files valid, lintian without errors, the
# hardening in place, installable with dpkg and apt, the installed program
# opens its window, and removal leaves nothing behind.
#
# It installs into this system, so it is a CI step for a disposable Debian
# 12 machine, run as root, and never part of the unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."

package=zappomat
app_id=io.github.zappomat.Zappomat
build=build/release

fail() { echo "check-package: FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "must run as root: it installs and removes the package"

bash scripts/deps.sh

app_pid=
xvfb_pid=
installed=
work=$(mktemp -d /tmp/zappomat-check-package.XXXXXX)
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    # A failed run must not leave the package on the machine.
    [ -n "$installed" ] && dpkg --purge "$package" >/dev/null 2>&1
    rm -rf "$work"
    return 0
}
trap cleanup EXIT

step "desktop entry and AppStream metainfo"
desktop-file-validate "packaging/$app_id.desktop"
appstreamcli validate --no-net "packaging/$app_id.metainfo.xml"

step "hardened build and package"
rm -f "$build"/"$package"_*.deb
cmake --preset release
cmake --build --preset release -j"$(nproc)"
cpack --preset release
debs=("$build"/"$package"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"

step "package contents"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/$package \
            ./usr/share/applications/$app_id.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
            ./usr/share/icons/hicolor/128x128/apps/$app_id.png \
            ./usr/share/metainfo/$app_id.metainfo.xml; do
    grep -qxF "$path" <<<"$contents" || fail "$path missing from $deb"
done
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libc6 libqt6widgets6 qt6-qpa-plugins; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

step "lintian"
lintian --fail-on error --display-info "$deb"

step "compiler protections of every translation unit"
# hardening-check reads only the linked result; the switches each object
# was compiled with are recorded in the build's debug information and
# compile commands. The fortify level is a macro, so only the latter has it.
producers=$(readelf --debug-dump=info "$build/app/$package" | grep 'DW_AT_producer' | grep 'GNU C++' || true)
[ -n "$producers" ] || fail "no debug information in $build/app/$package"
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
    if grep -vqF -- "$flag" <<<"$producers"; then
        fail "a translation unit of $package was compiled without $flag"
    fi
done
commands=$(grep '"command"' "$build/compile_commands.json")
if grep -vqE -- '-D_FORTIFY_SOURCE=[23]( |")' <<<"$commands"; then
    fail "a file was compiled without _FORTIFY_SOURCE=2 or 3"
fi
echo "$(wc -l <<<"$producers") translation units carry all three switches;" \
     "$(wc -l <<<"$commands") compile commands define _FORTIFY_SOURCE"

step "install with dpkg -i and apt-get -f install"
# One package check at a time on this host, until its purge: another run's
# would install, start and remove the same package under this one.
exec 7>/run/zappomat-check-package.lock
flock -w 1800 7 || fail "another package check held the host for 30 minutes"
export DEBIAN_FRONTEND=noninteractive
installed=yes
if ! dpkg -i "$deb"; then
    # dpkg leaves the package unconfigured when dependencies are missing;
    # apt then brings them in.
    apt-get update -qq
fi
apt-get -f install -y -qq --no-install-recommends
status=$(dpkg-query -W -f='${Status} ${Version}' "$package")
[ "$status" = "install ok installed $(dpkg-deb --field "$deb" Version)" ] || fail "after install: $status"

step "hardening-check of the installed binary"
# hardening-check recognises fortification by the __*_chk calls it leaves,
# and it leaves one only where the compiler cannot prove a call in bounds.
# Here every call is proven, or (memcpy and memmove in std::string) goes to
# the compiler's builtins, so the tool reports "only unprotected functions";
# the fortify level was checked on the compile commands above.
# Debian 12's C start files carry no IBT/SHSTK note, so the linker drops the
# program's and the tool cannot see -fcf-protection in the result; marking
# the binary anyway would claim it for start-up code built without it. The
# switch was checked on every translation unit above.
hardening-check --nofortify --nocfprotection "/usr/bin/$package"

step "the installed program shows its window"
# Xvfb picks a free display and names it once it serves it, so that other
# X servers on this host, a parallel run's too, are never met.
Xvfb -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/display" >"$work/xvfb.log" 2>&1 7>&- &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n1 "$work/display")"
# The default platform plugin, as on a desktop: that is the dependency
# dpkg-shlibdeps cannot see. A runtime folder of its own, as a login
# session gives, and not one that another run on this host shares.
mkdir -m 0700 "$work/runtime"
env -u QT_QPA_PLATFORM DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" "/usr/bin/$package" 7>&- &
app_pid=$!
window=
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || fail "/usr/bin/$package exited before showing a window"
    windows=$(DISPLAY=$display xdotool search --onlyvisible --name '^Zappomat$' 2>/dev/null || true)
    window=${windows%%$'\n'*}
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "no visible window named Zappomat within 20 s"
DISPLAY=$display xdotool getwindowgeometry "$window"
# The icon window managers show comes from the installed theme.
# Read whole before it is searched: a reader that stops early would end
# xprop, still writing the pixels, with SIGPIPE.
icon=$(DISPLAY=$display xprop -id "$window" _NET_WM_ICON) || fail "xprop could not read the window's icon"
grep -q 'Icon (128 x 128)' <<<"$icon" \
    || fail "the window carries no 128 x 128 icon from the installed theme"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

step "remove and purge"
dpkg -r "$package"
status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
case "$status" in
    "deinstall ok config-files") dpkg --purge "$package" ;;
    "" | "unknown ok not-installed") ;;
    *) fail "after dpkg -r: $status" ;;
esac
installed=
status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
case "$status" in
    "" | "unknown ok not-installed") ;;
    *) fail "after purge: $status" ;;
esac
left=()
while read -r path; do
    path=${path#.}
    [ -n "$path" ] && [ ! -d "$path" ] && [ -e "$path" ] && left+=("$path")
done < <(dpkg-deb --contents "$deb" | awk '{print $6}')
[ -e "/usr/share/doc/$package" ] && left+=("/usr/share/doc/$package")
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"

echo "check-package: all package checks passed"
