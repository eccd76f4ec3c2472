#!/usr/bin/env bash
# Installs the Debian packages that building and running (`deps.sh run`) or
# also testing (`deps.sh test`, the default) need, but only when one of them
# is missing. Run as root on Debian 12.
set -euo pipefail

# Building and running: the compiler, Qt with its X11 and Wayland platform
# plugins, the icon theme the window icon is installed in, the xcb
# headers for the close request and the frame sync (SYNC, and RandR, which
# tells Xwayland), the bench's X11 libraries, the Wayland
# client library and protocols with Qt's private headers for the display's
# presentation reports, libweston for the rig's module inside weston, KWin's
# fake-input protocol for the bench's presses there, PipeWire's headers for
# the bench's screencast reader under mutter, fontconfig's and libpng's
# headers to read the font configuration ahead of Qt and the window icon,
# fonts with Arial's metrics, and for the Windows program mingw-w64's
# cross compiler on POSIX threads with its binutils, and NSIS for its
# installer.
run_packages=(
    build-essential cmake pkgconf
    qt6-base-dev qt6-qpa-plugins qt6-wayland hicolor-icon-theme
    libxcb1-dev libxcb-sync-dev libxcb-randr0-dev libx11-dev libxext-dev libxtst-dev
    libwayland-dev wayland-protocols qt6-base-private-dev plasma-wayland-protocols
    libweston-10-dev
    libpipewire-0.3-dev
    libfontconfig-dev libpng-dev fonts-liberation
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis
)

# Testing: a private X server and its tools, a desktop's double-click
# interval as Qt reads it on GNOME (xsettingsd, and the GTK platform theme
# that Qt's packages recommend), the compositing window
# managers it runs under (scripts/x11-session.sh: mutter, xfwm4, picom),
# headless Wayland desktops with XWayland (sway with its screenshots and a
# VNC server for its pointer; weston, whose pointer and frames come from the
# rig's module; KWin; the cage kiosk, nested on an X server; GNOME's mutter
# with the GObject bindings the rig runs it through and PipeWire with
# WirePlumber for its screencasts), the accessibility bus that a screen
# reader uses, Qt's SVG plugins to render the icon's SVG, the sanitizer and
# fuzzer runtimes, the style checkers, the Debian packaging checks, and
# Wine, which runs the Windows program's tests and the bench's wine desk.
test_packages=(
    libqt6svg6
    xvfb xdotool x11-utils xsettingsd qt6-gtk-platformtheme
    xfwm4 picom
    sway xwayland grim wayvnc
    weston kwin-wayland cage
    mutter gir1.2-mutter-11 pipewire wireplumber
    python3 python3-gi python3-xlib gir1.2-atspi-2.0 at-spi2-core dbus-daemon dbus-bin
    clang libclang-rt-14-dev
    clang-format clang-tidy cppcheck
    desktop-file-utils appstream lintian devscripts dpkg-dev file
    wine wine64
)

case "${1:-test}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
