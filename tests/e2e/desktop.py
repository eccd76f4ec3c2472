"""The one place that chooses the display the scenarios use: the Wayland
compositor that scripts/wayland-session.sh starts (it sets SWAYSOCK), for
native Wayland and XWayland clients alike, or else the X server in
DISPLAY."""

import os


def open_screen():
    if os.environ.get('SWAYSOCK'):
        from wlscreen import Screen
    else:
        from xscreen import Screen
    return Screen()
