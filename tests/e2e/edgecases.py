"""End-to-end scenarios at the edges a user meets: a double click, Qt's own
command-line options, the order of a cleared disc and the message that
follows it, and a resize through the window manager's frame. The program and the screen are used as in scenarios.py.

Usage: edgecases.py SCENARIO PROGRAM WORKDIR (through run.sh)
"""

import os
import select
import subprocess
import sys
import time

from Xlib import X, Xatom, error
from Xlib.ext import xtest

import scenarios
from scenarios import PREMATURE, REACTION, TRIALS, Failure, check, step, wait_for
from xscreen import RED, WHITE, Screen, xdotool

YELLOW = (255, 255, 0)
WRONG_COLOUR = 'Reaktion auf die falsche Farbe! Falschreaktion {}. Testabbruch bei 3!'
ABORT = scenarios.ABORT
BOX_TITLE = scenarios.BOX_TITLE
# A double click as a person makes it: well within any double-click interval.
DOUBLE_CLICK_GAP_MS = 40
# A desktop set for slow hands.
LONG_DESKTOP_INTERVAL_MS = 1600


def double_click(x, y, button=1):
    code, out = xdotool('mousemove', x, y, 'click', '--repeat', 2,
                        '--delay', DOUBLE_CLICK_GAP_MS, button)
    if code != 0:
        raise RuntimeError(f'xdotool double click at ({x}, {y}) failed: {out}')


class MapWatch:
    """Top-level windows as they are mapped, seen from a connection of its
    own: the X server reports a map only once it has carried out every
    request the program sent before it, so a grab right after the report
    shows all that the program drew before the window appeared, and at most
    the little it sent in the moment since."""

    def __init__(self, area):
        self.area = area  # what to grab: small, so that it is quick
        self.screen = Screen()
        self.screen.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.screen.display.sync()

    def next_mapped(self, title, timeout):
        """Waits for a window titled `title` to be mapped; returns its id and
        a grab of the whole screen taken at once, or None on timeout."""
        display = self.screen.display
        deadline = time.monotonic() + timeout
        while True:
            while display.pending_events():
                event = display.next_event()
                if event.type != X.MapNotify:
                    continue
                # The grab first: the title is read only to tell boxes apart.
                image = self.grab()
                try:
                    name = self.screen._title(event.window)
                except error.XError:
                    continue  # gone again
                if name == title:
                    return event.window.id, image
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([display.fileno()], [], [], left)

    def press(self, x, y, button=1):
        """A press and release through XTest, as xdotool makes them, but
        without starting a process: the watch is listening at once."""
        display = self.screen.display
        xtest.fake_input(display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(display, X.ButtonPress, button)
        xtest.fake_input(display, X.ButtonRelease, button)
        display.sync()

    def grab(self):
        return self.screen.grab(*self.area)

    def drain(self):
        display = self.screen.display
        while display.pending_events():
            display.next_event()


def red_outside(image, box):
    """Red pixels of a grab, in screen coordinates, outside the rectangle
    `box` (left, top, width, height) on the screen."""
    bx, by, bw, bh = box
    return [(image.left + x, image.top + y)
            for y in range(image.height) for x in range(image.width)
            if not (bx <= image.left + x < bx + bw and by <= image.top + y < by + bh)
            and image.pixel(x, y) == RED]


def scenario_doubleclick(s):
    """A double click on the start text starts the test and opens no
    message; a double click on a disc is one response."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    double_click(s.left + s.width // 2, s.top + s.height // 6)
    s.expect_labels('a double click on the start text starts a test', False, False)
    s.wait_disc('the first disc comes, and no message box before it', no_box=True)
    double_click(s.left + s.width // 2, s.top + s.height // 2)
    s.wait_disc_gone('the disc goes at the double click')
    s.wait_disc('the next disc comes, and no message box: the second press did not count',
                no_box=True)
    # For contrast, a single press with no disc is still premature.
    s.wait_disc_gone('that disc goes unanswered')
    s.press_after_disc()
    s.expect_box(PREMATURE.format(1))
    s.dismiss_box()
    s.stop()


class DesktopDoubleClickInterval:
    """The desktop's double-click interval as GNOME hands it to programs:
    an XSETTINGS manager (xsettingsd) owns the display's settings selection,
    and Qt reads them under XDG_CURRENT_DESKTOP=GNOME."""

    def __init__(self, s, ms):
        # Without the theme Qt keeps its own 400 ms, and nothing is tested.
        plugins = subprocess.run(['qtpaths6', '--query', 'QT_INSTALL_PLUGINS'],
                                 capture_output=True, text=True, check=True).stdout.strip()
        theme = os.path.join(plugins, 'platformthemes', 'libqgtk3.so')
        if not os.path.exists(theme):
            raise Failure("Qt's GTK theme, through which it reads the desktop's settings",
                          theme, 'missing (scripts/deps.sh installs it)')
        conf = os.path.join(s.workdir, 'xsettingsd.conf')
        with open(conf, 'w') as f:
            f.write(f'Net/DoubleClickTime {ms}\n')
        log = open(os.path.join(s.workdir, 'xsettingsd.log'), 'w')
        self.proc = subprocess.Popen(['xsettingsd', '-c', conf], stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT)
        log.close()
        display = s.screen.display
        selection = display.intern_atom(f'_XSETTINGS_S{display.get_default_screen()}')

        def owned():
            if self.proc.poll() is not None:
                raise Failure('xsettingsd to keep running', 'running',
                              f'exited with status {self.proc.returncode}')
            return display.get_selection_owner(selection) != X.NONE, 'no owner'
        wait_for('xsettingsd to own the settings selection', owned, REACTION)
        # Qt reads the settings through its GTK theme, and GTK would put a
        # bridge of its own for the same process on the accessibility bus,
        # which never answers the screen reader; Qt's own stays.
        self.env = {'XDG_CURRENT_DESKTOP': 'GNOME', 'NO_AT_BRIDGE': '1'}
        step(f'desktop double-click interval {ms} ms (xsettingsd)')

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def scenario_doubleclick_slow_desktop(s):
    """At a desktop double-click interval of 1.6 s, a test whose discs are
    answered with a press, and some with a double click, the second press
    100 or 300 ms after the first: no message, and the test ends. Qt pairs a
    press with the one before it within 1.6 s and starts afresh after a
    double click: where a disc follows a single answer soon, the double
    click's first press reaches the window as Qt's double click and its
    second as a plain press. So each disc that comes within 1.6 s of the
    last press is answered with a double click, and every fourth disc
    besides. Then, 438 ms after the last answer (a single press), a double
    click on the start text starts one test and no message."""
    desktop = DesktopDoubleClickInterval(s, LONG_DESKTOP_INTERVAL_MS)
    try:
        s.launch(env=desktop.env)
        s.expect_start_screen('start screen', results=False)
        watch = MapWatch((0, 0, 1, 1))
        centre = (s.left + s.width // 2, s.top + s.height // 2)
        start_text = (s.left + s.width // 2, s.top + s.height // 6)
        watch.press(*start_text)
        last = time.monotonic()
        single_before = True
        s.expect_labels('the start text starts a test', False, False)
        soon = []  # double clicks within the desktop's interval of a single press before
        doubles = 0
        for trial in range(TRIALS):
            s.wait_disc(f'disc {trial + 1}, and no message box before it', no_box=True,
                        report=False)
            answered = time.monotonic()
            since = (answered - last) * 1000
            # The last answer is a single press, and a disc that came soon
            # leaves time for a second press before the window closes.
            double = trial < TRIALS - 1 and (since < LONG_DESKTOP_INTERVAL_MS - 50
                                             or trial % 4 == 1)
            watch.press(*centre)
            if double:
                if single_before and since < LONG_DESKTOP_INTERVAL_MS:
                    soon.append(round(since))
                time.sleep(max(0.0, answered + (0.1, 0.3)[doubles % 2] - time.monotonic()))
                watch.press(*centre)
                doubles += 1
            last = time.monotonic()
            single_before = not double
            # Not to take the answered disc, still on the screen, for the next.
            s.wait_disc_gone(f'disc {trial + 1} goes at the answer', report=False)
        step(f'{TRIALS} discs answered, {doubles} with a double click; {len(soon)} of them '
             f'came within the desktop\'s interval of a single press: {soon} ms after it')
        if not soon:
            raise Failure('a double click within the desktop\'s interval of a single press',
                          f'< {LONG_DESKTOP_INTERVAL_MS} ms', 'none: nothing was tested')
        time.sleep(max(0.0, answered + 0.438 - time.monotonic()))
        pressed = time.monotonic()
        watch.press(*start_text)
        time.sleep(max(0.0, pressed + 0.1 - time.monotonic()))
        watch.press(*start_text)
        step(f'a double click on the start text {round((pressed - answered) * 1000)} ms '
             f'after the last answer')
        s.expect_labels('no message, and the double click started one test', False, False)
        s.wait_disc('the first disc comes, and no message box before it', no_box=True)
    finally:
        desktop.stop()
    s.stop()


class BoxOnX:
    """The message box as an X window manager and the X server know it:
    whose dialog it is, whether modal, where it stacks and whether it has
    the keyboard."""

    def __init__(self, s, box_id):
        self.s, self.id = s, box_id
        self.display = s.screen.display
        self.window = self.display.create_resource_object('window', box_id)

    def transient_for(self):
        prop = self.window.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
        return prop.value[0] if prop and len(prop.value) else None

    def states(self):
        prop = self.window.get_full_property(self.display.intern_atom('_NET_WM_STATE'),
                                             Xatom.ATOM)
        return [self.display.get_atom_name(a) for a in prop.value] if prop else []

    def _top_level(self, window_id):
        """The root's child that holds a window: its frame, or itself."""
        window = self.display.create_resource_object('window', window_id)
        while True:
            parent = window.query_tree().parent
            if parent == self.s.screen.root:
                return window.id
            window = parent

    def above(self, other_id):
        """Whether the box stacks above another top-level window: in the
        window manager's stacking list where it keeps one, else in the
        server's order of the root's children."""
        root = self.s.screen.root
        prop = root.get_full_property(self.display.intern_atom('_NET_CLIENT_LIST_STACKING'),
                                      Xatom.WINDOW)
        if prop and self.id in prop.value and other_id in prop.value:
            order = list(prop.value)
            return order.index(self.id) > order.index(other_id)
        order = [w.id for w in root.query_tree().children]
        return order.index(self._top_level(self.id)) > order.index(self._top_level(other_id))

    def has_focus(self):
        window = self.display.get_input_focus().focus
        while isinstance(window, type(self.window)) and window.id not in (0, 1):
            if window.id == self.id:
                return True, 'the box'
            if window == self.s.screen.root:
                break
            window = window.query_tree().parent
        return False, f'focus on {window}'


def scenario_messagekeys(s):
    """The message box is the window's modal dialog to the desktop and to a
    person: transient for the window and modal, it has the keyboard as it
    opens, keeps it or takes it back when the window is clicked, and stays
    above it. Return, Space and Escape each confirm a message as OK does;
    the click on the window is no press: the premature messages count 1
    and 2, then the abort."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.expect_labels('a test starts', False, False)
    expected = [PREMATURE.format(1), PREMATURE.format(2), ABORT]
    for text, key in zip(expected, ('Return', 'space', 'Escape')):
        # Apart from the press before, and long before the first disc.
        time.sleep(0.5)
        s.press_centre()
        s.expect_box(text)
        box = BoxOnX(s, s.screen.find_windows(BOX_TITLE, s.proc.pid)[0])
        check('the box is transient for the window', s.window, box.transient_for())
        if '_NET_WM_STATE_MODAL' not in box.states():
            raise Failure('the box in the modal state', '_NET_WM_STATE_MODAL', box.states())
        wait_for('the box to have the keyboard as it opens', box.has_focus, REACTION)
        time.sleep(0.5)
        s.screen.press(s.left + 20, s.top + s.height - 20)
        time.sleep(0.3)
        wait_for('the box to keep the keyboard after a click on the window', box.has_focus,
                 REACTION)
        if not box.above(s.window):
            raise Failure('the box above the window after the click', 'above', 'below')
        code, out = xdotool('key', key)
        if code != 0:
            raise RuntimeError(f'xdotool key {key} failed: {out}')

        def gone():
            titles = s.screen.visible_titles()
            return BOX_TITLE not in titles, titles
        wait_for(f'{key} to confirm the box', gone, REACTION)
        step(f'"{text}": modal dialog of the window, the keyboard its own after a click on '
             f'the window, confirmed with {key}')
    s.expect_start_screen('after the abort: the start text', results=False)
    s.stop()


def scenario_arguments(s):
    """Qt's own options on the command line change nothing: the design's
    client size, the start text aligned left, the window on this display."""
    s.launch('-geometry', '400x300+50+60', '-reverse', '-style', 'windows')
    if (s.left, s.top) == (50, 60):
        raise Failure('the window placed by the window system, not by -geometry',
                      'not at (50, 60)', (s.left, s.top))
    label1, _ = s.expect_start_screen('start screen', results=False)
    x, y, w, h = label1.extents
    image = s.screen.grab(x, y, w, h)
    # Each line of the start text begins at the label's left edge.
    lines, ink_left = [], None
    for row in range(h):
        xs = [c for c in range(w) if image.pixel(c, row) == WHITE]
        if xs:
            ink_left = min(xs) if ink_left is None else min(ink_left, min(xs))
        elif ink_left is not None:
            lines.append(ink_left)
            ink_left = None
    if ink_left is not None:
        lines.append(ink_left)
    if not lines or any(left > 4 for left in lines):
        raise Failure('every line of the start text begins at the left edge (within 4 px)',
                      'lines of text, each from x <= 4', lines)
    step(f'{len(lines)} lines of start text, each from x {lines}: aligned left')
    s.stop()


def wait_coloured_disc(s, what):
    """Waits for a red or yellow disc and returns its colour."""
    def probe():
        s.expect_running()
        samples = s.disc_samples()
        for colour in (RED, YELLOW):
            if all(c == colour for c in samples):
                return True, colour
        return False, f'colours at centre and around: {samples}'
    return wait_for(what, probe, scenarios.NEXT_DISC)


def scenario_messagedisc(s):
    """In the discrimination test a press on a red disc clears it and then
    opens the message: no disc pixel may show while a message box is mapped,
    from the moment it maps. Three red discs: two messages and the abort."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    xdotool('mousemove', s.left + s.width // 2, s.top + s.height // 6, 'click', 3)
    s.expect_labels('a right press on the start text starts the discrimination test', False, False)
    # A column through the disc's centre, above and below where the box lies.
    watch = MapWatch((s.left + s.width // 2, s.top, 1, s.height))
    main_window = (s.left, s.top, s.width, s.height)
    expected = [WRONG_COLOUR.format(1), WRONG_COLOUR.format(2), ABORT]
    reds = 0
    while reds < len(expected):
        colour = wait_coloured_disc(s, 'a red or yellow disc')
        watch.drain()
        watch.press(s.left + s.width // 2, s.top + s.height // 2)
        if colour == YELLOW:
            s.wait_disc_gone('a yellow disc, answered, goes', report=False)
            continue
        mapped = watch.next_mapped(BOX_TITLE, REACTION)
        if mapped is None:
            raise Failure('a message box after the press on a red disc', 'mapped', 'none')
        box_id, image = mapped
        box = s.screen.geometry(box_id)
        for when in ('as the box mapped', 'while the box is open'):
            red = red_outside(image, box)
            if red:
                raise Failure(f'no disc pixel beside the message box, {when}', 'none',
                              f'{len(red)} red pixels, first {red[:5]}; box {box}, '
                              f'window {main_window}')
            image = watch.grab()
        s.expect_box(expected[reds])
        step(f'red disc {reds + 1}: cleared before the box "{expected[reds]}" mapped')
        s.dismiss_box()
        reds += 1
    s.expect_start_screen('after the abort: the start text', results=False)
    check('no disc after the abort', [], red_outside(watch.grab(), (0, 0, 0, 0)))
    s.stop()


def scenario_resize(s):
    """An interactive resize through the window manager's frame, as a
    person drags its corner: the window takes the new size and the layout
    follows it; the window manager synchronised the resize with the
    program's counter, and each of Qt's answers reached the second counter
    where the program takes part in the extended frame sync, which the
    window manager then waits for; a test still shows its discs; and the
    program prints nothing."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    left, top, width, height = s.screen.frame(s.window)
    # Inside the frame's bottom right corner, which resizes both ways.
    corner = (left + width - 3, top + height - 3)
    grow = (120, 80)
    size = (s.width + grow[0], s.height + grow[1])
    geometry = []

    def resized():
        geometry[:] = s.screen.geometry(s.window)
        return tuple(geometry[2:]) == size, geometry

    # The window manager resizes step by step as the program answers; the
    # button is let go once the window has followed the pointer.
    s.screen.drag(corner, (corner[0] + grow[0], corner[1] + grow[1]), steps=12,
                  hold=lambda: wait_for(f'the client area to grow to {size} while dragging',
                                        resized, REACTION))
    time.sleep(0.5)
    check('client area after the release', size, tuple(s.screen.geometry(s.window)[2:]))
    s.left, s.top, s.width, s.height = geometry
    step(f'dragged the frame\'s corner by {grow}: client area {size}')
    s.expect_start_screen('the labels follow the new size', results=False)
    counters = s.screen.sync_counters(s.window)
    if not counters or counters[0] <= 0:
        raise Failure('Qt\'s answers to the window manager\'s sync requests', 'a counter above 0',
                      counters)
    if len(counters) == 2 and counters[1] < counters[0]:
        raise Failure('every answer handed on to the extended counter', f'>= {counters[0]}',
                      counters[1])
    step(f'sync requests answered: counters {counters}')
    s.press_start_text()
    s.expect_labels('a test starts in the resized window', False, False)
    s.wait_disc('a red disc appears')
    s.press_centre()
    s.wait_disc_gone('the disc goes at the press')
    s.close_and_expect_exit('after the resize')
    # Qt warns of window manager messages it does not know: the frame
    # reports are the program's own.
    with open(s.log) as log:
        check('program output', '', log.read())
    step('nothing printed')


EDGE_CASES = {'doubleclick': scenario_doubleclick,
              'doubleclick-slow-desktop': scenario_doubleclick_slow_desktop,
              'arguments': scenario_arguments, 'messagekeys': scenario_messagekeys,
              'messagedisc': scenario_messagedisc, 'resize': scenario_resize}

if __name__ == '__main__':
    scenarios.SCENARIOS.update(EDGE_CASES)
    sys.exit(scenarios.main())
