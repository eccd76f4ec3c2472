#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only when one of them is missing. Run as root on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake
    qt6-base-dev qt6-qpa-plugins
    fonts-liberation
    xvfb xauth xdotool imagemagick x11-utils
    desktop-file-utils appstream lintian devscripts dpkg-dev file
    libxcb1-dev python3 python3-gi python3-xlib gir1.2-atspi-2.0 at-spi2-core dbus-daemon dbus-bin
    pkgconf libx11-dev libxext-dev libxtst-dev
    clang libclang-rt-14-dev
    clang-format clang-tidy cppcheck
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
