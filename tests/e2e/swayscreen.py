"""What sway shows and what a person does to it:
its windows and their titles from sway's tree, screen pixels through grim,
mouse presses through wayvnc's virtual pointer, and the close request
(xdg_toplevel.close, or WM_DELETE_WINDOW for an XWayland window) that
sway sends when a window is closed. The counterpart of xscreen.Screen,
with positions in the desktop's logical pixels at any output scale."""

import json
import os
import subprocess
import time

import wayscreen
from rfb import BUTTON_MASKS, RfbPointer
from xscreen import Image


def swaymsg(*args):
    result = subprocess.run(['swaymsg', *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f'swaymsg {" ".join(args)} failed: {result.stdout}{result.stderr}')
    return json.loads(result.stdout)


def views(node=None):
    """Every window (view) in sway's tree, floating ones included."""
    node = node or swaymsg('-t', 'get_tree')
    if node.get('pid'):
        yield node
    for child in node.get('nodes', []) + node.get('floating_nodes', []):
        yield from views(child)


def identity(view):
    """What a desktop matches to an entry: app_id (native) or WM_CLASS's class."""
    return view.get('app_id') or (view.get('window_properties') or {}).get('class')


class Screen:
    def __init__(self):
        output = swaymsg('-t', 'get_outputs')[0]
        self.scale = output['scale']
        self.size = (output['rect']['width'], output['rect']['height'])
        # Windows keep the size they ask for, as on a stacking desktop.
        swaymsg('for_window [title=".*"] floating enable')
        socket = os.path.join(os.environ['RIG_DIR'], f'vnc-{os.getpid()}')
        self.vnc = subprocess.Popen(['wayvnc', '--unix-socket', socket],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if self.vnc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError('wayvnc did not start')
            time.sleep(0.02)
        self.pointer = RfbPointer(socket)
        # The virtual pointer moves over the output in its physical pixels.
        self.factor = self.pointer.width / self.size[0]

    def close(self):
        self.pointer.close()
        self.vnc.terminate()
        self.vnc.wait()

    def grab(self, left, top, width, height):
        """The rectangle at the output's resolution; pixel() reads it in
        logical pixels."""
        ppm = subprocess.run(['grim', '-t', 'ppm', '-g', f'{left},{top} {width}x{height}', '-'],
                             capture_output=True, check=True).stdout
        fields = ppm.split(maxsplit=4)
        if fields[0] != b'P6' or fields[3] != b'255':
            raise RuntimeError(f'unexpected grim output {ppm[:20]!r}')
        return Image(left, top, width, height, fields[4], int(fields[1]) / width)

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def visible_titles(self):
        return [v['name'] for v in views() if v.get('visible') and v.get('name')]

    def find_windows(self, title, pid=None):
        return [v['id'] for v in views()
                if v.get('name') == title and v.get('visible') and (pid is None or v['pid'] == pid)]

    def window_title(self, window_id):
        return next((v['name'] for v in views() if v['id'] == window_id), '')

    def window_identity(self, window_id):
        return next((identity(v) for v in views() if v['id'] == window_id), None)

    def window_icon_sizes(self, window_id):
        """An XWayland window's _NET_WM_ICON; None for a Wayland window,
        which has no icon of its own: the desktop takes its entry's."""
        view = next(v for v in views() if v['id'] == window_id)
        if view.get('shell') != 'xwayland':
            return None
        return wayscreen.x_icon_sizes(view['window'])

    def geometry(self, window_id):
        """(left, top, width, height) of a window's content on the desktop."""
        for v in views():
            if v['id'] == window_id:
                r, w = v['rect'], v['window_rect']
                return (r['x'] + w['x'], r['y'] + w['y'], w['width'], w['height'])
        raise RuntimeError(f'no window {window_id}')

    def place(self, title, pid, window_extents, extents):
        return wayscreen.place(self, title, pid, window_extents, extents)

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic times (s) around sending the press to wayvnc,
        which hands it on to the compositor at once."""
        px, py = round(x * self.factor), round(y * self.factor)
        sent, taken = wayscreen.press(
            lambda mx, my: self.pointer.pointer(mx, my, 0),
            lambda down: self.pointer.pointer(px, py, BUTTON_MASKS[button] if down else 0),
            px, py)
        time.sleep(wayscreen.STEP)
        # The compositor draws the pointer into the screen's pixels: out of
        # sight in the far corner, as on an X server, which draws none.
        self.pointer.pointer(self.pointer.width - 1, self.pointer.height - 1)
        return sent, taken

    def send_close_request(self, window_id):
        """What sway does when the user closes a window."""
        swaymsg(f'[con_id={window_id}] kill')
