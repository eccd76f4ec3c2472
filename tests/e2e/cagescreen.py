"""What the cage kiosk shows and what a person does to it. cage runs
nested on an X server of its own (RIG_HOST_DISPLAY, see
scripts/compositors/cage.sh), whose screen is cage's one output: screen
pixels are that server's, and presses go there through XTest, as a
person's mouse does. cage 0.1.4 has no IPC and no protocol that lists
windows, so a native Wayland window is known by what a screen reader
reads (its name and process) and placed by cage's own rule: a toplevel
without a parent fills the output, one with a parent is centred on it.
cage leaves decoration to the clients, so that rule places the frame Qt
draws round a Wayland window (qttitlebar.py), and a person closes the
window with its title bar's close button. cage has no close of its own,
and an X window gets no title bar. An XWayland window is read from cage's
XWayland with xdotool and xprop (python-xlib cannot hold connections to
two X servers whose extensions differ)."""

import os
import subprocess

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

import qttitlebar  # noqa: E402
import wayscreen  # noqa: E402
import xscreen  # noqa: E402

NO_CLOSE = ('an X window has no title bar under cage, and cage offers no close of its own: '
            'a kiosk ends its program with its session')


class Screen:
    def __init__(self):
        self.host = xscreen.Screen(os.environ['RIG_HOST_DISPLAY'])
        self.size = self.host.size
        self.xwayland = bool(os.environ.get('DISPLAY'))

    def close(self):
        self.host.close()

    def grab(self, left, top, width, height):
        return self.host.grab(left, top, width, height)

    def grab_all(self):
        return self.host.grab_all()

    def pixel(self, x, y):
        return self.host.pixel(x, y)

    # Windows: ('x', id) on XWayland, ('wayland', pid, name) for the others.

    def _x_windows(self):
        """The viewable top-level windows of cage's XWayland: (id, title, pid)."""
        code, out = xscreen.xdotool('search', '--maxdepth', 1, '--onlyvisible', '--name', '')
        found = []
        for window in (int(w) for w in out.split()) if code == 0 else []:
            code, pid = xscreen.xdotool('getwindowpid', window)
            found.append((('x', window), xscreen.window_title(window),
                          int(pid) if code == 0 else None))
        return found

    @staticmethod
    def _xprop(window, name):
        result = subprocess.run(['xprop', '-id', str(window), name], capture_output=True,
                                text=True)
        return result.stdout.partition('=')[2] if result.returncode == 0 else ''

    @staticmethod
    def _wayland_windows():
        """The showing windows of the programs on the accessibility bus:
        (id, title, pid), the newest last."""
        found = []
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            try:
                app.set_cache_mask(Atspi.Cache.NONE)
                pid = app.get_process_id()
                for j in range(app.get_child_count()):
                    window = app.get_child_at_index(j)
                    if window.get_state_set().contains(Atspi.StateType.SHOWING):
                        name = window.get_name()
                        found.append((('wayland', pid, name), name, pid))
            except gi.repository.GLib.Error:
                continue  # a window came or went while we read
        return found

    def _windows(self):
        # Through XWayland the program is an X client, and its window is
        # one once cage has mapped it. It is on the accessibility bus, and
        # showing there, before that: read as a Wayland window, it would be
        # one whose title is gone a moment later.
        if self.xwayland:
            return self._x_windows()
        return self._wayland_windows()

    def visible_titles(self):
        return [title for _, title, _ in self._windows() if title]

    def find_windows(self, title, pid=None):
        return [i for i, t, p in self._windows() if t == title and (pid is None or p == pid)]

    def window_title(self, window_id):
        return next((t for i, t, _ in self._windows() if i == window_id), '')

    def window_identity(self, window_id):
        """An X window's WM_CLASS class; a Wayland window's app_id reaches
        cage only, which shows no desktop entries: None."""
        if window_id[0] != 'x':
            return None
        names = [n.strip().strip('"') for n in self._xprop(window_id[1], 'WM_CLASS').split(',')]
        return names[1] if len(names) == 2 else None

    def window_icon_sizes(self, window_id):
        """An X window's _NET_WM_ICON sizes; None for a Wayland window."""
        if window_id[0] != 'x':
            return None
        values = [int(v) for v in self._xprop(window_id[1], '_NET_WM_ICON').replace(',', ' ').split()
                  if v.isdigit()]
        sizes = []
        while len(values) >= 2:
            sizes.append((values[0], values[1]))
            values = values[2 + values[0] * values[1]:]
        return sizes

    def identity_unseen(self, window_id):
        """Why the desktop shows no identity of the window, or None."""
        if window_id[0] == 'x':
            return None
        return 'cage shows no desktop entries, and no client can read a window\'s app_id there'

    def client_size(self, window_id, asked):
        """cage gives a toplevel without a parent the whole output: an X
        window's content, or a Wayland window's frame."""
        if window_id[0] == 'x':
            return self.size
        return qttitlebar.client_area((0, 0, *self.size))[2:]

    def _accessible(self, window_id):
        _, pid, name = window_id
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                for j in range(app.get_child_count()):
                    window = app.get_child_at_index(j)
                    if window.get_name() == name:
                        return window
        raise RuntimeError(f'no window {window_id}')

    def geometry(self, window_id):
        """(left, top, width, height) of a window's content on the screen:
        inside the frame Qt draws round a Wayland window."""
        if window_id[0] == 'x':
            code, out = xscreen.xdotool('getwindowgeometry', '--shell', window_id[1])
            g = dict(line.split('=') for line in out.split()) if code == 0 else {}
            if not g:
                raise RuntimeError(f'no window {window_id}')
            return (int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT']))
        return qttitlebar.client_area(self._frame(window_id))

    def _frame(self, window_id):
        """Where cage puts a Wayland window's frame: round the content
        that a screen reader measures."""
        window = self._accessible(window_id)
        extents = window.get_extents(Atspi.CoordType.SCREEN)
        width, height = qttitlebar.frame_size((extents.width, extents.height))
        if window.get_role_name() in ('dialog', 'alert'):
            return ((self.size[0] - width) // 2, (self.size[1] - height) // 2, width, height)
        return (0, 0, width, height)

    def place(self, title, pid, window_extents, extents):
        return wayscreen.place(self, title, pid, window_extents, extents)

    def _move(self, x, y):
        xtest.fake_input(self.host.display, X.MotionNotify, x=x, y=y)
        self.host.display.sync()

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic times (s) around sending the press to the X
        server and its answer, by when cage can read it."""
        return wayscreen.press(self._move, lambda down: self._button(button, down), x, y)

    def _button(self, button, down):
        xtest.fake_input(self.host.display, X.ButtonPress if down else X.ButtonRelease, button)
        self.host.display.sync()

    def send_close_request(self, window_id):
        """What a person does to close a window here: a press on its title
        bar's close button. An X window has none: returns why."""
        if window_id[0] == 'x':
            return NO_CLOSE
        self.press(*qttitlebar.close_button(self._frame(window_id)))
        return None
