"""What KWin shows and what a person does to it: its windows from a KWin
script run over D-Bus (org.kde.kwin.Scripting), which reports them back to
an object of ours and closes one as the window's close button does; screen
pixels through org.kde.KWin.ScreenShot2; and mouse presses through KWin's
fake input (org_kde_kwin_fake_input). The counterpart of xscreen.Screen."""

import json
import os
import time

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402
import wayscreen  # noqa: E402
import wlwire  # noqa: E402
from xscreen import Image  # noqa: E402

KWIN = 'org.kde.KWin'
REPLY_PATH = '/io/github/zappomat/e2e'
REPLY_INTERFACE = 'io.github.zappomat.E2E'
REPLY_XML = (f'<node><interface name="{REPLY_INTERFACE}"><method name="Report">'
             '<arg type="s" direction="in"/></method></interface></node>')
# Linux input codes, by X button number.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}
# org_kde_kwin_fake_input's requests.
AUTHENTICATE, BUTTON, MOTION_ABSOLUTE = 0, 2, 9
# QImage formats whose pixels lie in memory as B, G, R, A.
BGRA_FORMATS = {4, 5, 6}  # RGB32, ARGB32, ARGB32_Premultiplied

# Every managed window that shows, as JSON, to our Report method.
LIST_SCRIPT = '''
var out = [];
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    var w = windows[i], g = w.frameGeometry;
    if (w.minimized || w.hidden)
        continue;
    out.push({id: w.internalId.toString(), caption: w.caption, pid: w.pid,
              resourceClass: String(w.resourceClass), x11: w.windowId || 0,
              rect: [g.x, g.y, g.width, g.height]});
}
callDBus(SERVICE, PATH, INTERFACE, "Report", JSON.stringify({token: TOKEN, windows: out}));
'''
CLOSE_SCRIPT = '''
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i)
    if (windows[i].internalId.toString() == ID)
        windows[i].closeWindow();
callDBus(SERVICE, PATH, INTERFACE, "Report", JSON.stringify({token: TOKEN}));
'''
SCRIPT_TIMEOUT = 10


class KWin:
    """KWin's D-Bus interfaces, and an object of ours that its scripts report to."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.reports = {}
        node = Gio.DBusNodeInfo.new_for_xml(REPLY_XML)
        self.registration = self.bus.register_object(REPLY_PATH, node.interfaces[0],
                                                     self._on_report, None, None)
        self.runs = 0

    def _on_report(self, connection, sender, path, interface, method, parameters, invocation):
        report = json.loads(parameters.unpack()[0])
        self.reports[report['token']] = report
        invocation.return_value(None)

    def call(self, path, interface, method, args, reply):
        return self.bus.call_sync(KWIN, path, interface, method, args,
                                  GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, -1, None)

    def run_script(self, body, **values):
        """Runs a script once; returns what it reported."""
        self.runs += 1
        token = f'{os.getpid()}-{self.runs}'
        values.update(TOKEN=token, SERVICE=self.bus.get_unique_name(), PATH=REPLY_PATH,
                      INTERFACE=REPLY_INTERFACE)
        path = os.path.join(os.environ['RIG_DIR'], f'kwin-script-{token}.js')
        with open(path, 'w') as f:
            for name, value in values.items():
                f.write(f'var {name} = {json.dumps(value)};\n')
            f.write(body)
        name = f'e2e-{token}'
        try:
            number = self.call('/Scripting', 'org.kde.kwin.Scripting', 'loadScript',
                               GLib.Variant('(ss)', (path, name)), '(i)').unpack()[0]
            # KWin 5.27 puts each loaded script at /N.
            self.call(f'/{number}', 'org.kde.kwin.Script', 'run', None, None)
            context = GLib.MainContext.default()
            deadline = time.monotonic() + SCRIPT_TIMEOUT
            while token not in self.reports:
                if time.monotonic() > deadline:
                    raise RuntimeError(f'KWin ran no script {path} within {SCRIPT_TIMEOUT} s')
                if not context.iteration(False):
                    time.sleep(0.002)
            return self.reports.pop(token)
        finally:
            self.call('/Scripting', 'org.kde.kwin.Scripting', 'unloadScript',
                      GLib.Variant('(s)', (name,)), '(b)')
            os.remove(path)

    def windows(self):
        return self.run_script(LIST_SCRIPT)['windows']

    def close_window(self, window_id):
        self.run_script(CLOSE_SCRIPT, ID=window_id)

    def capture(self, left, top, width, height):
        """The area's pixels at the output's resolution: (metadata, bytes)."""
        read, write = os.pipe()
        fds = Gio.UnixFDList.new()
        fds.append(write)  # a copy of its own, for the call
        os.close(write)
        try:
            reply, _ = self.bus.call_with_unix_fd_list_sync(
                KWIN, '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureArea',
                GLib.Variant('(iiuua{sv}h)', (left, top, width, height,
                                              {'native-resolution': GLib.Variant('b', True)}, 0)),
                GLib.VariantType('(a{sv})'), Gio.DBusCallFlags.NONE, -1, fds, None)
            # KWin writes through a copy of its own and closes it when done.
            for fd in fds.steal_fds():
                os.close(fd)
            data = bytearray()
            while chunk := os.read(read, 1 << 20):
                data += chunk
        finally:
            os.close(read)
        return reply.unpack()[0], bytes(data)

    def close(self):
        self.bus.unregister_object(self.registration)


class Screen:
    def __init__(self):
        self.kwin = KWin()
        output = self.kwin.call('/KWin', 'org.kde.KWin', 'supportInformation', None, '(s)')
        self.size = self._output_size(output.unpack()[0])
        self.wayland = wlwire.Connection()
        self.input = self.wayland.bind('org_kde_kwin_fake_input', 4)
        self.wayland.request(self.input, AUTHENTICATE, ('s', 'Zappomat e2e'),
                             ('s', 'presses as a person makes them'))
        self.wayland.roundtrip()

    @staticmethod
    def _output_size(info):
        """The output's logical size from KWin's support information."""
        for line in info.splitlines():
            if line.startswith('Geometry: '):
                size = line.split()[1].split(',')[-1]
                width, height = size.split('x')
                return int(width), int(height)
        raise RuntimeError('KWin names no output geometry')

    def close(self):
        self.wayland.close()
        self.kwin.close()

    def grab(self, left, top, width, height):
        meta, data = self.kwin.capture(left, top, width, height)
        if meta.get('type') != 'raw' or meta.get('format') not in BGRA_FORMATS:
            raise RuntimeError(f'unexpected screenshot {meta}')
        w, h, stride = meta['width'], meta['height'], meta['stride']
        rows = b''.join(data[y * stride:y * stride + w * 4] for y in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3] = rows[2::4]
        rgb[1::3] = rows[1::4]
        rgb[2::3] = rows[0::4]
        return Image(left, top, width, height, rgb, w / width)

    def grab_all(self):
        return self.grab(0, 0, *self.size)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(0, 0)

    def _window(self, window_id):
        return next((w for w in self.kwin.windows() if w['id'] == window_id), None)

    def visible_titles(self):
        return [w['caption'] for w in self.kwin.windows() if w['caption']]

    def find_windows(self, title, pid=None):
        return [w['id'] for w in self.kwin.windows()
                if w['caption'] == title and (pid is None or w['pid'] == pid)]

    def window_title(self, window_id):
        window = self._window(window_id)
        return window['caption'] if window else ''

    def window_identity(self, window_id):
        """A Wayland window's app_id; an X window's WM_CLASS class, read from
        the X server, as KWin keeps it in lower case."""
        window = self._window(window_id)
        if window is None:
            return None
        if not window['x11']:
            return window['resourceClass']
        return wayscreen.x_wm_class(window['x11'])

    def window_icon_sizes(self, window_id):
        """An XWayland window's _NET_WM_ICON; None for a Wayland window,
        which has no icon of its own: the desktop takes its entry's."""
        window = self._window(window_id)
        if not window['x11']:
            return None
        return wayscreen.x_icon_sizes(window['x11'])

    def geometry(self, window_id):
        """(left, top, width, height) of a window's content: with no border
        (the rig's window rule), its frame."""
        window = self._window(window_id)
        if window is None:
            raise RuntimeError(f'no window {window_id}')
        return tuple(round(v) for v in window['rect'])

    def place(self, title, pid, window_extents, extents):
        return wayscreen.place(self, title, pid, window_extents, extents)

    def _move(self, x, y):
        self.wayland.request(self.input, MOTION_ABSOLUTE, wlwire.fixed(x), wlwire.fixed(y))
        self.wayland.roundtrip()

    def press(self, x, y, button=1):
        """A press and release at a position; buttons numbered as in X.
        Returns the monotonic times (s) around sending the press and KWin's
        answer to a request sent after it: by then it has handled it."""
        return wayscreen.press(self._move, lambda down: self._button(button, down), x, y)

    def _button(self, button, down):
        self.wayland.request(self.input, BUTTON, ('u', BUTTONS[button]), ('u', 1 if down else 0))
        self.wayland.roundtrip()

    def send_close_request(self, window_id):
        """What KWin does when the user closes a window (its close button,
        Alt+F4): xdg_toplevel.close, or WM_DELETE_WINDOW for an X window."""
        self.kwin.close_window(window_id)
