"""The one place that chooses the display the scenarios use: the Wayland
compositor that scripts/wayland-session.sh started (it names it in
RIG_COMPOSITOR), for native Wayland and XWayland clients alike, or else the
X server in DISPLAY. Each compositor's module (NAMEscreen.py) offers the
Screen of xscreen.py."""

import importlib
import os


def open_screen():
    compositor = os.environ.get('RIG_COMPOSITOR')
    module = importlib.import_module(f'{compositor}screen' if compositor else 'xscreen')
    return module.Screen()
