"""What the X server shows and what a person does to it: top-level windows
and their titles, screen pixels, mouse presses (xdotool) and the close
request that a window manager sends (WM_DELETE_WINDOW)."""

import ctypes
import struct
import subprocess
import time
import zlib

from Xlib import X, display, error, protocol
from Xlib.ext import xtest

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)


class Image:
    """RGB pixels of a screen rectangle, row by row, at `scale` device
    pixels per screen pixel (a HiDPI output's)."""

    def __init__(self, left, top, width, height, rgb, scale=1):
        self.left, self.top = left, top
        self.width, self.height = width, height
        self.rgb = rgb
        self.scale = scale
        self.device_size = (round(width * scale), round(height * scale))

    def pixel(self, x, y):
        """The colour at (x, y) relative to the rectangle's corner: the
        first device pixel of that screen pixel."""
        return self.device_pixel(int(x * self.scale), int(y * self.scale))

    def device_pixel(self, x, y):
        i = (y * self.device_size[0] + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        width, height = self.device_size
        rows = b''.join(b'\x00' + bytes(self.rgb[y * width * 3:(y + 1) * width * 3])
                        for y in range(height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
            f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
            f.write(chunk(b'IDAT', zlib.compress(rows, 6)))
            f.write(chunk(b'IEND', b''))
        return path


class Screen:
    def __init__(self, name=None):
        """The X server `name`, or DISPLAY's."""
        self.display = display.Display(name)
        screen = self.display.screen()
        self.root = screen.root
        self.size = (screen.width_in_pixels, screen.height_in_pixels)
        # Pixel decoding below assumes Xvfb's usual 24-bit TrueColor in
        # 32-bit little-endian words; anything else is a setup fault.
        if screen.root_depth != 24 or self.display.display.info.image_byte_order != X.LSBFirst:
            raise RuntimeError(f'unsupported screen: depth {screen.root_depth}, '
                               f'byte order {self.display.display.info.image_byte_order}')
        self.atoms = {name: self.display.intern_atom(name) for name in
                      ('WM_PROTOCOLS', 'WM_DELETE_WINDOW', '_NET_WM_NAME', 'UTF8_STRING')}

    def grab(self, left, top, width, height):
        reply = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = reply.data
        if len(data) != width * height * 4:
            raise RuntimeError(f'unexpected image size {len(data)} for {width}x{height}')
        rgb = bytearray(width * height * 3)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        return Image(left, top, width, height, rgb)

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def _title(self, window):
        prop = window.get_full_property(self.atoms['_NET_WM_NAME'], self.atoms['UTF8_STRING'])
        if prop is not None:
            value = prop.value
            return value.decode('utf-8') if isinstance(value, bytes) else str(value)
        name = window.get_wm_name()
        return name.decode('latin-1') if isinstance(name, bytes) else name

    def visible_titles(self):
        """Titles of the mapped top-level windows: the root's own children,
        or under a reparenting window manager the client windows in its
        frames."""
        titles = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                title = self._title(window)
                if not title:
                    title = next(filter(None, (self._title(client) for client
                                               in window.query_tree().children)), None)
            except error.XError:
                continue  # gone while we looked
            if title:
                titles.append(title)
        return titles

    def geometry(self, window_id):
        """(left, top, width, height) of a window's client area on the
        screen, inside a window manager's frame if it has one."""
        window = self.display.create_resource_object('window', window_id)
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def frame_extents(self, window_id):
        """(left, right, top, bottom): the window manager's frame around the
        client area (_NET_FRAME_EXTENTS), 0 without one."""
        window = self.display.create_resource_object('window', window_id)
        prop = window.get_full_property(self.display.intern_atom('_NET_FRAME_EXTENTS'),
                                        X.AnyPropertyType)
        return tuple(prop.value) if prop and len(prop.value) == 4 else (0, 0, 0, 0)

    def frame(self, window_id):
        """(left, top, width, height) of the top-level window that holds a
        client window on the screen: a window manager's frame, with the
        borders it may keep for resizing, or the window itself."""
        window = self.display.create_resource_object('window', window_id)
        while True:
            parent = window.query_tree().parent
            if parent == self.root:
                break
            window = parent
        g = window.get_geometry()
        return (g.x, g.y, g.width, g.height)

    def drag(self, start, end, steps, hold, button=1):
        """A press at `start`, the pointer moved to `end` in even steps,
        and the release there once hold() returns, as a person drags and
        lets go when the window has followed."""
        xtest.fake_input(self.display, X.MotionNotify, x=start[0], y=start[1])
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        for i in range(1, steps + 1):
            time.sleep(0.05)
            xtest.fake_input(self.display, X.MotionNotify,
                             x=start[0] + (end[0] - start[0]) * i // steps,
                             y=start[1] + (end[1] - start[1]) * i // steps)
            self.display.sync()
        try:
            hold()
        finally:
            xtest.fake_input(self.display, X.ButtonRelease, button)
            self.display.sync()

    def sync_counters(self, window_id):
        """The values of the SYNC counters that the window lists for its
        window manager (_NET_WM_SYNC_REQUEST_COUNTER): Qt's, and a second
        one where the window takes part in the extended frame sync."""
        window = self.display.create_resource_object('window', window_id)
        prop = window.get_full_property(
            self.display.intern_atom('_NET_WM_SYNC_REQUEST_COUNTER'), X.AnyPropertyType)
        return [sync_counter_value(counter) for counter in (prop.value if prop else [])]

    def send_close_request(self, window_id):
        """What a window manager sends when the user closes a window."""
        window = self.display.create_resource_object('window', window_id)
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atoms['WM_PROTOCOLS'],
            data=(32, [self.atoms['WM_DELETE_WINDOW'], X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.sync()

    # The operations that the compositors' Screens offer too, so that a scenario
    # need not know which display it runs on.

    def press(self, x, y, button=1):
        """A press and release at a position; returns the monotonic times
        (s) between which the press was sent and the server had it."""
        code, out = xdotool('mousemove', x, y)
        if code != 0:
            raise RuntimeError(f'xdotool mousemove to ({x}, {y}) failed: {out}')
        sent = time.monotonic()
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        taken = time.monotonic()
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()
        return sent, taken

    def find_windows(self, title, pid=None):
        return find_windows(title, pid)

    def window_title(self, window_id):
        return window_title(window_id)

    def window_identity(self, window_id):
        """WM_CLASS's class, which desktops match to an entry's StartupWMClass."""
        window = self.display.create_resource_object('window', window_id)
        wm_class = window.get_wm_class()
        return wm_class[1] if wm_class else None

    def window_icon_sizes(self, window_id):
        return icon_sizes(self.display, window_id)

    def place(self, title, pid, window_extents, extents):
        """An X client knows where its windows are: its extents are the screen's."""
        return extents

    def close(self):
        self.display.close()


def icon_sizes(xdisplay, window_id):
    """The sizes of the images in a window's _NET_WM_ICON, which window
    managers and task bars show; [] if it has none."""
    window = xdisplay.create_resource_object('window', window_id)
    prop = window.get_full_property(xdisplay.intern_atom('_NET_WM_ICON'), X.AnyPropertyType)
    values, sizes = list(prop.value) if prop else [], []
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sizes


class _SyncValue(ctypes.Structure):
    _fields_ = [('hi', ctypes.c_int), ('lo', ctypes.c_uint)]


def sync_counter_value(counter):
    """A SYNC counter's value, read through libXext: python-xlib has no
    SYNC extension."""
    x11, xext = ctypes.CDLL('libX11.so.6'), ctypes.CDLL('libXext.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xext.XSyncQueryCounter.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(_SyncValue)]
    handle = x11.XOpenDisplay(None)
    if not handle:
        raise RuntimeError('cannot open the display for SYNC')
    try:
        value = _SyncValue()
        if not xext.XSyncQueryCounter(handle, counter, ctypes.byref(value)):
            raise RuntimeError(f'no SYNC counter {counter:#x}')
        return (value.hi << 32) | value.lo
    finally:
        x11.XCloseDisplay(handle)


def xdotool(*args):
    result = subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True)
    return result.returncode, result.stdout.strip()


def press(x, y, button=1):
    """A mouse press and release at a screen position."""
    code, out = xdotool('mousemove', x, y, 'click', button)
    if code != 0:
        raise RuntimeError(f'xdotool click at ({x}, {y}) failed: {out}')


def find_windows(title, pid=None):
    """Ids of the mapped windows whose title is exactly `title`."""
    args = ['search', '--onlyvisible']
    if pid is not None:
        args += ['--pid', pid]
    code, out = xdotool(*args, '--name', f'^{title}$')
    ids = [int(line) for line in out.split()] if code == 0 else []
    # xdotool matches names without regard to case: "zappomat" would
    # find the main window "Zappomat" too.
    return [i for i in ids if window_title(i) == title]


def window_title(window_id):
    return xdotool('getwindowname', window_id)[1]
