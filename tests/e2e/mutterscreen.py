"""What mutter shows and what a person does to it: its windows from the
rig's list of them (scripts/compositors/mutter-host.py), screen pixels from
mutter's screencast and mouse presses through its remote desktop session
(both through mutter-robot, beside this file), and mutter's own close of a
window. The counterpart of xscreen.Screen.

A native window draws its own title bar and border (Qt's), which mutter
counts as part of the window: the client area inside is found on the screen,
where the program paints it black, and Qt's decoration is the same on all of
the program's windows."""

import os
import subprocess
import time

from gi.repository import Gio, GLib
from Xlib import display as xdisplay

from xscreen import BLACK, Image, icon_sizes

SERVICE = 'io.github.zappomat.MutterWindows'
PATH = '/io/github/zappomat/MutterWindows'
# Linux input codes of the X buttons 1 (left), 2 (middle) and 3 (right).
BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}
MAX_DECORATION = 64  # pixels a title bar or border may take, per side


class Screen:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        robot = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mutter-robot')
        self.robot = subprocess.Popen([robot], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        ready = self.robot.stdout.readline().split()
        if ready[:1] != [b'ready']:
            raise RuntimeError('mutter-robot did not start')
        self.size = (int(ready[1]), int(ready[2]))
        self.margins = None  # Qt's decoration: left, top, right, bottom

    def close(self):
        self.robot.stdin.close()
        self.robot.wait()

    def _ask(self, line):
        self.robot.stdin.write(line.encode() + b'\n')
        self.robot.stdin.flush()
        reply = self.robot.stdout.readline().split()
        if not reply or reply[0] == b'error':
            raise RuntimeError(f'mutter-robot: {line}: {reply}')
        return reply

    def windows(self):
        reply = self.bus.call_sync(SERVICE, PATH, SERVICE, 'GetWindows', None,
                                   GLib.VariantType('(a{ta{sv}})'), Gio.DBusCallFlags.NONE,
                                   5000, None)
        return reply.unpack()[0]

    def grab(self, left, top, width, height):
        reply = self._ask(f'grab {left} {top} {width} {height}')
        w, h = int(reply[2]), int(reply[3])
        rgb = self.robot.stdout.read(w * h * 3)
        return Image(left, top, w, h, rgb)

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def visible_titles(self):
        return [w['title'] for w in self.windows().values() if not w['is-hidden'] and w['title']]

    def find_windows(self, title, pid=None):
        return [i for i, w in self.windows().items()
                if w['title'] == title and not w['is-hidden'] and (pid is None or w['pid'] == pid)]

    def _window(self, window_id):
        window = self.windows().get(window_id)
        if window is None:
            raise RuntimeError(f'no window {window_id}')
        return window

    def window_title(self, window_id):
        return self.windows().get(window_id, {}).get('title', '')

    def window_identity(self, window_id):
        """What mutter matches to an entry: app_id, or WM_CLASS's class."""
        return self._window(window_id)['app-id'] or None

    def window_icon_sizes(self, window_id):
        """An X window's _NET_WM_ICON; None for a Wayland window, which has
        no icon of its own: the desktop takes its entry's."""
        window = self._window(window_id)
        if window['client-type'] != 'x11':
            return None
        connection = xdisplay.Display()
        try:
            root = connection.screen().root
            atom = connection.intern_atom('_NET_CLIENT_LIST')
            pid_atom = connection.intern_atom('_NET_WM_PID')
            for xid in root.get_full_property(atom, 0).value:
                client = connection.create_resource_object('window', xid)
                pid = client.get_full_property(pid_atom, 0)
                if pid and pid.value[0] == window['pid'] and \
                        self._x_title(connection, client) == window['title']:
                    return icon_sizes(connection, xid)
            return None
        finally:
            connection.close()

    @staticmethod
    def _x_title(connection, client):
        name = client.get_full_property(connection.intern_atom('_NET_WM_NAME'), 0)
        return name.value.decode('utf-8') if name else ''

    def geometry(self, window_id):
        """(left, top, width, height) of a window's client area on the screen."""
        window = self._window(window_id)
        if window['client-type'] == 'x11':
            return tuple(window['client'])  # mutter draws the frame around it
        x, y, w, h = window['frame']
        deadline = time.monotonic() + 2
        while self.margins is None:
            self.margins = self._black_margins(x, y, w, h)
            if self.margins is None and time.monotonic() > deadline:
                raise RuntimeError(f'no client area in window {window_id} at {window["frame"]}')
        left, top, right, bottom = self.margins
        return (x + left, y + top, w - left - right, h - top - bottom)

    def _black_margins(self, x, y, w, h):
        """The decoration's margins around a black client area, or None if
        the window shows none: rows and columns mostly black bound it."""
        image = self.grab(x, y, w, h)
        rows = [r for r in range(h)
                if sum(image.pixel(c, r) == BLACK for c in range(0, w, 4)) * 4 > w // 2]
        if not rows:
            return None
        middle = rows[len(rows) // 2]
        columns = [c for c in range(w) if image.pixel(c, middle) == BLACK]
        margins = (columns[0], rows[0], w - 1 - columns[-1], h - 1 - rows[-1])
        return margins if all(m < MAX_DECORATION for m in margins) else None

    def place(self, title, pid, window_extents, extents):
        """A screen reader's extents on the desktop: a Wayland client knows
        its windows' contents, not where they are, so its extents count
        from an origin of its own."""
        ids = self.find_windows(title, pid)
        if not ids:
            return extents
        left, top = self.geometry(ids[0])[:2]
        return (extents[0] - window_extents[0] + left, extents[1] - window_extents[1] + top,
                extents[2], extents[3])

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic times (s) around mutter's taking of the press
        (its reply to the remote desktop call)."""
        # A pointer that comes from outside first enters the window and then
        # moves in it, as a hand does.
        for dx in (-1, 0):
            self._ask(f'move {x + dx} {y}')
            time.sleep(0.02)
        reply = self._ask(f'button {BUTTON_CODES[button]} 1')
        time.sleep(0.02)
        self._ask(f'button {BUTTON_CODES[button]} 0')
        time.sleep(0.02)
        return float(reply[1]), float(reply[2])

    def send_close_request(self, window_id):
        """What mutter does when the user closes a window."""
        self.bus.call_sync(SERVICE, PATH, SERVICE, 'Close', GLib.Variant('(t)', (window_id,)),
                           None, Gio.DBusCallFlags.NONE, 5000, None)
