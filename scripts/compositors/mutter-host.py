"""mutter 43 as /usr/bin/mutter runs it (libmutter, its default plugin, the
same options), plus what plain mutter does not offer on D-Bus: a list of
its windows, a window's close as the desktop does it (the close button of a
window that mutter decorates, or the Alt+F4 binding, for any window), and a
pointer whose events carry a time that the caller learns. GNOME Shell
offers such a list (org.gnome.Shell.Introspect); mutter alone has none, so
the rig asks libmutter itself through its GObject bindings. Its remote
desktop interface moves a pointer the same way, but stamps an event in its
input thread at a moment the caller can only bracket by the call's round
trip (about a millisecond).

Usage: mutter-host.py MUTTER-OPTION...
Owns io.github.zappomat.MutterHost on the session bus, at
/io/github/zappomat/MutterHost:
  GetWindows() -> a{ta{sv}}: per window id: title (s), pid (u), app-id (s,
      a Wayland window's app_id or an X window's WM_CLASS class), client-type
      (s, wayland or x11), frame and client (iiii, mutter's frame rectangle
      and its client area inside it: the same for a window that draws its own
      title bar), has-focus (b), showing (b, placed and shown on the screen)
  Close(t id): mutter's close of that window
  MovePointer(d x, d y) -> t, PressButton(u button, b pressed) -> t: pointer
      input in the layout's pixels, buttons numbered as in X (1 left, 2
      middle, 3 right); returns the event's time, CLOCK_MONOTONIC µs
  Redraw(): paints the whole stage anew, as a screencast's start does; a
      screencast whose consumer was not ready for that first frame gets one
Touches $XDG_RUNTIME_DIR/mutter-ready once clients may connect and the name
is owned.
"""

import os
import signal
import sys

import gi

gi.require_version('Clutter', '11')
gi.require_version('Meta', '11')
from gi.repository import Clutter, Gio, GLib, Meta  # noqa: E402

NAME = 'io.github.zappomat.MutterHost'
PATH = '/io/github/zappomat/MutterHost'
INTERFACE = Gio.DBusNodeInfo.new_for_xml(f'''
<node><interface name="{NAME}">
  <method name="GetWindows"><arg type="a{{ta{{sv}}}}" direction="out"/></method>
  <method name="Close"><arg type="t" direction="in"/></method>
  <method name="MovePointer">
    <arg type="d" direction="in"/><arg type="d" direction="in"/><arg type="t" direction="out"/>
  </method>
  <method name="PressButton">
    <arg type="u" direction="in"/><arg type="b" direction="in"/><arg type="t" direction="out"/>
  </method>
  <method name="Redraw"/>
</interface></node>''').interfaces[0]


def rectangle(r):
    return GLib.Variant('(iiii)', (r.x, r.y, r.width, r.height))


def describe(window):
    frame = window.get_frame_rect()
    wayland = window.get_client_type() == Meta.WindowClientType.WAYLAND
    return {
        'title': GLib.Variant('s', window.get_title() or ''),
        'pid': GLib.Variant('u', max(window.get_pid(), 0)),
        'app-id': GLib.Variant('s', window.get_wm_class() or ''),
        'client-type': GLib.Variant('s', 'wayland' if wayland else 'x11'),
        'frame': rectangle(frame),
        'client': rectangle(window.frame_rect_to_client_rect(frame)),
        'has-focus': GLib.Variant('b', window.has_focus()),
        'showing': GLib.Variant('b', showing(window)),
    }


def showing(window):
    """On the screen: mutter placed it and shows it; a window it has just
    taken in may not be there yet."""
    actor = window.get_compositor_private()
    return actor is not None and actor.is_mapped() and not window.is_hidden()


def main():
    context = Meta.create_context('Mutter')
    configured, _ = context.configure(sys.argv)
    if not configured:
        return 1
    context.set_plugin_name('libdefault')
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM,
                         lambda: context.terminate() or GLib.SOURCE_REMOVE)
    context.setup()
    context.start()
    context.notify_ready()

    def windows():
        # Leaves out the window that mutter itself keeps on XWayland.
        return {w.get_id(): w for w in context.get_display().list_all_windows()
                if w.get_pid() != os.getpid()}

    seat = Clutter.get_default_backend().get_default_seat()
    pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE)

    def inject(notify, *arguments):
        """Gives mutter an input event with the time it is given, and
        returns that time (CLOCK_MONOTONIC µs)."""
        now = GLib.get_monotonic_time()
        notify(now, *arguments)
        return GLib.Variant('(t)', (now,))

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == 'MovePointer':
            invocation.return_value(inject(pointer.notify_absolute_motion, *parameters.unpack()))
            return
        if method == 'PressButton':
            button, pressed = parameters.unpack()
            state = Clutter.ButtonState.PRESSED if pressed else Clutter.ButtonState.RELEASED
            invocation.return_value(inject(pointer.notify_button, button, state))
            return
        if method == 'Redraw':
            context.get_backend().get_stage().queue_redraw()
            invocation.return_value(None)
            return
        if method == 'GetWindows':
            listing = {i: describe(w) for i, w in windows().items()}
            invocation.return_value(GLib.Variant('(a{ta{sv}})', (listing,)))
            return
        window = windows().get(parameters.unpack()[0])
        if window is None:
            invocation.return_dbus_error(f'{NAME}.NoWindow', 'no such window')
            return
        window.delete(context.get_display().get_current_time_roundtrip())
        invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object(PATH, INTERFACE, on_call, None, None)

    def on_name(connection, name):
        open(os.path.join(os.environ['XDG_RUNTIME_DIR'], 'mutter-ready'), 'w').close()

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                     lambda *_: context.terminate())
    context.run_main_loop()
    return 0


if __name__ == '__main__':
    sys.exit(main())
