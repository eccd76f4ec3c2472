"""What mutter shows and what a person does to it: its windows, a pointer
of mutter's and mutter's own close of a window from the rig's host of
libmutter (scripts/compositors/mutter-host.py), and screen pixels from
mutter's screencast (through mutter-frames, beside this file). The
counterpart of xscreen.Screen.

A native window draws its own title bar and border (Qt's), which mutter
counts as part of the window: the client area inside is found on the screen,
where the program paints it black, and Qt's decoration is the same on all of
the program's windows."""

import os
import subprocess
import time

from gi.repository import Gio, GLib
from Xlib import display as xdisplay

import wayscreen
from qttitlebar import close_button
from xscreen import BLACK, Image, icon_sizes

SERVICE = 'io.github.zappomat.MutterHost'
PATH = '/io/github/zappomat/MutterHost'
MAX_DECORATION = 64  # pixels a title bar or border may take, per side


class Screen:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        frames = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mutter-frames')
        self.frames = subprocess.Popen([frames], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        ready = self.frames.stdout.readline().split()
        if ready[:1] != [b'ready']:
            raise RuntimeError('mutter-frames did not start')
        self.size = (int(ready[1]), int(ready[2]))
        self.margins = None  # Qt's decoration: left, top, right, bottom

    def close(self):
        self.frames.stdin.close()
        self.frames.wait()

    def _host(self, method, arguments=None, signature=None):
        reply = self.bus.call_sync(SERVICE, PATH, SERVICE, method,
                                   GLib.Variant(signature, arguments) if signature else None,
                                   None, Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack() if reply else ()

    def windows(self):
        return self._host('GetWindows')[0]

    def grab(self, left, top, width, height):
        self.frames.stdin.write(f'grab {left} {top} {width} {height}\n'.encode())
        self.frames.stdin.flush()
        reply = self.frames.stdout.readline().split()
        if reply[:1] != [b'frame']:
            raise RuntimeError(f'mutter-frames: grab: {reply}')
        w, h = int(reply[2]), int(reply[3])
        return Image(left, top, w, h, self.frames.stdout.read(w * h * 3))

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def visible_titles(self):
        return [w['title'] for w in self.windows().values() if w['showing'] and w['title']]

    def find_windows(self, title, pid=None):
        return [i for i, w in self.windows().items()
                if w['title'] == title and w['showing'] and (pid is None or w['pid'] == pid)]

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
        return wayscreen.place(self, title, pid, window_extents, extents)

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic time (s) of the press: the time mutter gave
        its event, so sent and taken are one."""
        # A pointer that comes from outside first enters the window and then
        # moves in it, as a hand does.
        for dx in (-1, 0):
            self._host('MovePointer', (float(x + dx), float(y)), '(dd)')
            time.sleep(0.02)
        pressed = self._host('PressButton', (button, True), '(ub)')[0] / 1e6
        time.sleep(0.02)
        self._host('PressButton', (button, False), '(ub)')
        time.sleep(0.02)
        return pressed, pressed

    def send_close_request(self, window_id):
        """What a person does to close a window on GNOME: a press on the
        title bar's close button, which Qt draws for a native window and
        mutter for an X window (mutter's own close, as its button gives)."""
        window = self._window(window_id)
        if window['client-type'] == 'x11':
            self._host('Close', (window_id,), '(t)')
        else:
            self.press(*close_button(tuple(window['frame'])))
