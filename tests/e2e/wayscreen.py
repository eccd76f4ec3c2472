"""What the Wayland desktops' Screens do alike: placing a screen reader's
extents, reading an XWayland window's properties from the X server, and a
hand's press."""

import time

from Xlib import display as xdisplay

from xscreen import icon_sizes

STEP = 0.02  # s between a hand's moves, as a person's come


def place(screen, title, pid, window_extents, extents):
    """A screen reader's extents on the desktop: a Wayland client knows its
    windows' contents, not where they are, so its extents count from an
    origin of its own; an X client's count from the screen's, which the
    window's own extents then cancel."""
    ids = screen.find_windows(title, pid)
    if not ids:
        return extents
    left, top = screen.geometry(ids[0])[:2]
    return (extents[0] - window_extents[0] + left, extents[1] - window_extents[1] + top,
            extents[2], extents[3])


def x_wm_class(x_window):
    """WM_CLASS's class of an X window, read on a connection of its own."""
    connection = xdisplay.Display()
    try:
        wm_class = connection.create_resource_object('window', x_window).get_wm_class()
        return wm_class[1] if wm_class else None
    finally:
        connection.close()


def x_icon_sizes(x_window):
    """An X window's _NET_WM_ICON sizes, read on a connection of its own."""
    connection = xdisplay.Display()
    try:
        return icon_sizes(connection, x_window)
    finally:
        connection.close()


def press(move, button, x, y):
    """A press and release at (x, y) in the driver's own units. A pointer
    that comes from outside first enters the window and then moves in it, as
    a hand does: XWayland loses a press that follows the entering motion
    alone. `move(x, y)` moves the pointer, `button(down)` sends the press or
    the release and returns once the driver can tell the display had it.
    Returns the monotonic times (s) just before the press and after."""
    for dx in (-1, 0):
        move(x + dx, y)
        time.sleep(STEP)
    sent = time.monotonic()
    button(True)
    taken = time.monotonic()
    time.sleep(STEP)
    button(False)
    return sent, taken
