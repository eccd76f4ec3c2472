"""What weston shows and what a person does to it, through the rig's module
inside weston (bench/weston/module, its socket in WESTON_RIG): the windows
with their client areas, screen pixels, mouse presses through the module's
pointer, and the close request (xdg_toplevel.close, or WM_DELETE_WINDOW
for an XWayland window) that weston's shell sends when a window is closed.
An XWayland window's WM_CLASS and icon come from the X server, where weston
keeps them. The counterpart of xscreen.Screen, with positions in the
desktop's pixels at any output scale."""

import os
import socket
import time

import wayscreen
from xscreen import Image, find_windows as x_find_windows

BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}  # X's numbering to Linux input codes


class Rig:
    """The module's socket: a line asked, a line answered (server.h)."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.replies = self.socket.makefile('rb')

    def ask(self, *words):
        self.socket.sendall(' '.join(map(str, words)).encode() + b'\n')
        reply = self.replies.readline().decode().rstrip('\n')
        if not reply or reply.startswith('error'):
            raise RuntimeError(f'weston-rig: {" ".join(map(str, words))}: {reply or "no answer"}')
        return reply

    def read(self, size):
        return self.replies.read(size)

    def close(self):
        self.replies.close()
        self.socket.close()


def rect(field):
    return tuple(int(v) for v in field.split())


class Screen:
    def __init__(self):
        self.rig = Rig(os.environ['WESTON_RIG'])
        _, x, y, width, height, scale, _, _ = self.rig.ask('output').split()
        self.size = (int(width), int(height))
        self.scale = int(scale)
        self.park()

    def close(self):
        self.rig.close()

    def park(self):
        # The compositor draws the pointer into the screen's pixels: out of
        # sight in the far corner, as on an X server, which draws none.
        self.rig.ask('move', self.size[0] - 1, self.size[1] - 1)

    def windows(self):
        """The mapped windows, top first, as the module lists them."""
        count = int(self.rig.ask('windows').split()[1])
        found = []
        for _ in range(count):
            fields = self.rig.replies.readline().decode().rstrip('\n').split('\t')
            found.append({'id': int(fields[0]), 'pid': int(fields[1]), 'x11': fields[2] == 'x11',
                          'client': rect(fields[3]), 'frame': rect(fields[4]),
                          'app_id': fields[5], 'title': fields[6]})
        return found

    def window(self, window_id):
        for w in self.windows():
            if w['id'] == window_id:
                return w
        raise RuntimeError(f'no window {window_id}')

    def grab(self, left, top, width, height):
        """The rectangle at the output's resolution; pixel() reads it in
        desktop pixels."""
        _, w, h = self.rig.ask('grab', left, top, width, height).split()
        rgb = self.rig.read(int(w) * int(h) * 3)
        return Image(left, top, width, height, rgb, self.scale)

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def visible_titles(self):
        return [w['title'] for w in self.windows() if w['title']]

    def find_windows(self, title, pid=None):
        return [w['id'] for w in self.windows()
                if w['title'] == title and (pid is None or w['pid'] == pid)]

    def window_title(self, window_id):
        return next((w['title'] for w in self.windows() if w['id'] == window_id), '')

    def _x_window(self, window):
        """The X window of an XWayland window, found by its title and pid."""
        ids = x_find_windows(window['title'], window['pid'])
        if not ids:
            raise RuntimeError(f'no X window titled {window["title"]!r} of pid {window["pid"]}')
        return ids[0]

    def window_identity(self, window_id):
        """What a desktop matches to an entry: app_id (native) or WM_CLASS's class."""
        window = self.window(window_id)
        if not window['x11']:
            return window['app_id']
        return wayscreen.x_wm_class(self._x_window(window))

    def window_icon_sizes(self, window_id):
        """An XWayland window's _NET_WM_ICON; None for a Wayland window,
        which has no icon of its own: the desktop takes its entry's."""
        window = self.window(window_id)
        if not window['x11']:
            return None
        return wayscreen.x_icon_sizes(self._x_window(window))

    def geometry(self, window_id):
        """(left, top, width, height) of a window's client area on the
        desktop: inside the title bar and frame that Qt draws itself on a
        Wayland window here, or that weston draws around an X window."""
        return self.window(window_id)['client']

    def place(self, title, pid, window_extents, extents):
        return wayscreen.place(self, title, pid, window_extents, extents)

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic times (s) around the module's taking the press,
        which hands it on to the window at once."""
        code = BUTTON_CODES[button]
        sent, taken = wayscreen.press(
            lambda mx, my: self.rig.ask('move', mx, my),
            lambda down: self.rig.ask('button', code, 1 if down else 0), x, y)
        time.sleep(wayscreen.STEP)
        self.park()
        return sent, taken

    def send_close_request(self, window_id):
        """What weston's shell does when the user closes a window."""
        self.rig.ask('close', window_id)
