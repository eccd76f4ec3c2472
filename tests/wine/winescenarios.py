"""The Windows build's end-to-end scenarios under Wine, as the Linux ones
(tests/e2e) use the program: presses through the X server, the screen
read by its pixels, and the windows and their texts read as a screen
reader on Windows reads them (winedesktop.py). Each runs on an X server
and in a Wine prefix of its own (run.sh).

Usage: winescenarios.py SCENARIO PROGRAM READER WORKDIR DPI
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))

import edgecases  # noqa: E402
import scenarios  # noqa: E402
from scenarios import (ABORT, MAIN_TITLE, PREMATURE, QUIET, REACTION, STARTUP,  # noqa: E402
                       TRIALS, YELLOW, Failure, check, step, wait_for)
from winedesktop import SC_MINIMIZE, SC_RESTORE, DesktopReader  # noqa: E402
from xscreen import BLACK, RED, Screen, find_windows, xdotool  # noqa: E402


# The program takes a press that follows the one before it with the same
# button within 400 ms for the second of a double click. Presses meant as
# presses of their own come apart by more in time, not only in place, as
# a person's do (bursts and double clicks are pressed otherwise).
APART = 0.6  # s


class WineScreen(Screen):
    """The X server that Wine draws on. Every run has one of its own, so a
    title alone finds a window."""

    def __init__(self):
        super().__init__()
        self.last_press = {}  # button: monotonic time it was sent

    def find_windows(self, title, pid=None):
        return find_windows(title)

    def press(self, x, y, button=1):
        since = time.monotonic() - self.last_press.get(button, -APART)
        if since < APART:
            time.sleep(APART - since)
        sent, taken = super().press(x, y, button)
        self.last_press[button] = sent
        return sent, taken


def random_draws():
    """The program's random sequence (platform/shared/randomsequence.h)."""
    state = 2463534242
    while True:
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        yield (state >> 8) * 2.0 ** -24


def discrimination_colours():
    """The colours of a first discrimination test's discs when none is
    answered: each trial draws its delay, then its colour."""
    draws = random_draws()
    while True:
        next(draws)
        yield YELLOW if next(draws) < 0.5 else RED


def prefix_processes():
    """The processes that run in this Wine prefix, with their state: what
    a program that shows no window waits for."""
    found = []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{pid}/environ', 'rb') as f:
                environ = f.read().split(b'\0')
            with open(f'/proc/{pid}/stat') as f:
                state = f.read().rsplit(')', 1)[1].split()[0]
            with open(f'/proc/{pid}/cmdline', 'rb') as f:
                command = f.read().replace(b'\0', b' ').decode(errors='replace').strip()
        except OSError:
            continue
        if f'WINEPREFIX={os.environ["WINEPREFIX"]}'.encode() in environ:
            found.append(f'{pid} {state} {command}')
    return found


class WineSession(scenarios.Session):
    def __init__(self, program, reader, workdir, dpi):
        self.program, self.workdir, self.dpi = program, workdir, dpi
        self.screen = WineScreen()
        self.runs = 0
        self.proc = None
        self.desktop = DesktopReader(reader, open(os.path.join(workdir, 'reader.log'), 'w'))
        self.reader = self.desktop
        self.scale = dpi / 96
        self.miss_bar = 5000 * dpi / 1440  # 500 ms: 5000 twips
        self.bar_width = round(5 * self.scale)

    def launch(self, *args, env=None, cpu=None):
        self.runs += 1
        self.log = os.path.join(self.workdir, f'program-{self.runs}.log')
        with open(self.log, 'w') as log:
            self.proc = subprocess.Popen(['wine', self.program, *args], stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=subprocess.STDOUT)

        def shown():
            self.expect_running()
            window = self.desktop.main_window(MAIN_TITLE)
            ids = self.screen.find_windows(MAIN_TITLE)
            return window is not None and len(ids) == 1, (window, ids)
        try:
            self.win, ids = wait_for('the main window to show', shown, STARTUP, 0.1)
        except Failure as f:
            f.seen = (f.seen, 'processes of this prefix:', prefix_processes())
            raise
        self.window = ids[0]
        self.left, self.top, self.width, self.height = self.win.client
        check('main window DPI', self.dpi, self.win.dpi)
        design = (round(792 * self.scale), round(573 * self.scale))
        if abs(self.width - design[0]) > 1 or abs(self.height - design[1]) > 1:
            raise Failure(f'client size at {self.dpi} dpi', f'{design} +- 1 px',
                          (self.width, self.height))
        # Without a window manager Wine draws no frame and maps the client
        # area as the X window: the reader and the X server must agree.
        check('the X window is the client area', self.win.client, self.screen.geometry(self.window))
        # WindowWidth is the outer width, the frame that Windows draws
        # around the client area included.
        self.outer_width = self.win.outer[2]
        step(f'program started, window "{MAIN_TITLE}" client {self.win.client}, '
             f'outer {self.win.outer}, {self.win.dpi} dpi')

    def close(self):
        super().close()
        self.desktop.close()

    def refresh_window(self):
        self.win = self.desktop.main_window(MAIN_TITLE)
        self.left, self.top, self.width, self.height = self.win.client

    def terminate_and_expect_exit(self, when):
        """Where Linux sends SIGTERM: taskkill without /f, which asks every
        window of the program to close, as the Task Manager's End task does."""
        pid = self.win.pid
        subprocess.run(['wine', 'taskkill', '/pid', str(pid)], capture_output=True, timeout=REACTION)
        self._expect_exit('taskkill', 'taskkill', when)


def text_lines(s, label):
    """The left edge of each line of ink in a label, read by its pixels;
    fails if ink shows below the label, which cuts off what does not fit."""
    x, y, w, h = label.extents
    image = s.screen.grab(x, y, w, s.top + s.height - y)
    # Text smoothing may tint the ink (ClearType on Windows): ink is all
    # that is not black.
    ink = {}
    for row in range(image.height):
        xs = [c for c in range(image.width) if image.pixel(c, row) != BLACK]
        if xs:
            ink[row] = min(xs)
    below = [row for row in ink if row >= h]
    if below:
        raise Failure(f'no ink below the label at {label.extents}', 'none',
                      f'ink in rows {below[:5]}...')
    lines, start = [], None
    for row in range(h + 1):
        if row in ink and start is None:
            start = row
        elif row not in ink and start is not None:
            lines.append(min(ink[r] for r in range(start, row)))
            start = None
    return lines


def expect_left_aligned_text(s, label, what, min_lines=1):
    # The caption reaches the screen reader before its pixels reach the
    # screen, which Wine sends once the program's thread next waits.
    def aligned():
        lines = text_lines(s, label)
        return len(lines) >= min_lines and all(left <= 4 * s.scale for left in lines), lines
    lines = wait_for(f'{what}: {min_lines} or more lines of text, each from x <= '
                     f'{4 * s.scale:g} px', aligned, REACTION, 0.1)
    step(f'{what}: {len(lines)} lines of text from x {lines}, nothing below the label')


def scenario_start(s):
    """The start screen: the texts, the labels' layout, and by its pixels
    the start text left-aligned in the top third, and black elsewhere."""
    s.launch()
    label1, label2 = s.expect_start_screen('start screen', results=False)
    check('the hidden result label\'s caption', 'Label2', label2.name)
    expect_left_aligned_text(s, label1, 'the start text')
    s.close_and_expect_exit('on the start screen')


def wait_any_disc(s, what):
    return s.wait_disc(what, no_box=True, report=False, colours=(RED, YELLOW))


def scenario_discrimination(s):
    """A discrimination test in which nobody presses: its discs, drawn to
    the window's size, come in the colours of the program's random
    sequence, red ones pass without a result, and the 25th yellow one ends
    the test with all results 500."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text(3)
    s.expect_labels('a right press on the start text starts the discrimination test',
                    False, False)
    expected, seen, yellow = discrimination_colours(), [], 0
    while yellow < TRIALS:
        colour = wait_any_disc(s, f'disc {len(seen) + 1}')
        if not seen:
            check_disc(s, colour)
        seen.append(colour)
        want = next(expected)
        if colour != want:
            names = {RED: 'R', YELLOW: 'Y'}
            raise Failure(f'colour of disc {len(seen)}', names[want],
                          ''.join(names[c] for c in seen))
        yellow += colour == YELLOW
        if yellow < TRIALS:
            s.wait_disc_gone(f'disc {len(seen)} goes unanswered', report=False)
    step(f'{len(seen)} discs in the sequence\'s colours, {TRIALS} of them yellow')
    scenarios.expect_all_misses_shown(s, YELLOW)


def burst(s, x, y, buttons):
    """Presses of `buttons` in turn, as fast as the X server takes them."""
    for button in buttons:
        Screen.press(s.screen, x, y, button)


def scenario_bursts(s):
    """Presses of every button in bursts: on the start screen the middle
    button starts nothing; on a disc the first press answers it and the
    next is the one premature press, whose message holds off the rest of
    the burst; presses on the open box's window go nowhere."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    burst(s, s.left + s.width // 2, s.top + s.height // 2, [2] * 20)
    s.expect_no_disc_for(QUIET, 'a burst of middle presses starts no test')
    s.press_start_text()
    s.expect_labels('a test starts', False, False)
    s.wait_disc('a red disc appears')
    burst(s, s.left + s.width // 2, s.top + s.height // 2, [1, 2, 3] * 10)
    s.expect_box(PREMATURE.format(1))
    burst(s, s.left + s.width // 2, s.top + s.height - 10, [1, 2, 3] * 10)
    s.dismiss_box()
    # Had the burst reached the window while the box was open, the next
    # message would count on from there, or the test would have ended.
    s.expect_labels('the test goes on', False, False)
    s.press_centre()
    s.expect_box(PREMATURE.format(2))
    s.dismiss_box()
    s.wait_disc('the test goes on with discs', no_box=True)
    s.close_and_expect_exit('after the bursts')


def laid_out(window):
    """Whether Label1 covers the full width and a third of the height of
    the window's client area, both from one listing."""
    width, height = window.client[2:]
    return window.children[0].client[2:] == (width, round(height / 3))


def resize_to(s, width, height):
    """Sets the outer size and waits for the client area and the labels to follow."""
    s.desktop.resize(s.win.hwnd, width, height)

    def resized():
        window = s.desktop.main_window(MAIN_TITLE)
        return window.outer[2:] == (width, height) and laid_out(window), window
    wait_for(f'the window to take the size {width} x {height}, and the labels to follow',
             resized, REACTION)
    s.refresh_window()
    s.outer_width = s.win.outer[2]


def scenario_sizes(s):
    """A narrow window wraps the start text at words and cuts it off at
    the label's height; the window made as small as Windows lets it be,
    then large again: the labels follow each size, and a test runs in it."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    resize_to(s, 300, 400)
    label1, _ = s.expect_start_screen('a narrow window', results=False)
    expect_left_aligned_text(s, label1, 'the start text in a narrow window', min_lines=2)
    before = s.win.outer
    s.desktop.resize(s.win.hwnd, 1, 1)

    # Read from one listing: under Wine the X server, which has no empty
    # windows, may give the client area one more row a moment later.
    def shrunk():
        window = s.desktop.main_window(MAIN_TITLE)
        return window.outer != before and laid_out(window), window
    small = wait_for('the window at the least size Windows allows, Label1 at its full width '
                     'and a third of its height', shrunk, REACTION)
    step(f'smallest client area {small.client[2:]}, outer {small.outer[2:]}: labels follow')
    resize_to(s, 1100, 800)
    _, label2 = s.expect_start_screen('the labels follow the large size', results=False)
    check('Label2 along the bottom edge at full width (x, y, w)',
          (s.left, s.top + s.height - label2.extents[3], s.width), label2.extents[:3])
    s.press_start_text()
    s.expect_labels('a test starts in the large window', False, False)
    s.wait_disc('a disc in the large window')
    s.press_centre()
    s.wait_disc_gone('the disc goes at the press')
    s.close_and_expect_exit('after the resizes')


def scenario_minimise(s):
    """Minimising while a disc shows and restoring: the program counts
    nothing false and the test goes on."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.wait_disc('a red disc appears')
    s.desktop.syscommand(s.win.hwnd, SC_MINIMIZE)
    wait_for('the window to be minimised',
             lambda: (s.desktop.main_window(MAIN_TITLE).iconic, 'not minimised'), REACTION)
    step('minimised while the disc showed')
    # A trial's end while minimised is a miss; then wait for the next to come.
    s.desktop.syscommand(s.win.hwnd, SC_RESTORE)

    # A minimised window lies at (-32000, -32000), and the restore may be
    # seen between its style and its move.
    def restored():
        window = s.desktop.main_window(MAIN_TITLE)
        return not window.iconic and min(window.client[:2]) >= 0, window
    wait_for('the window to be restored on the screen', restored, REACTION)
    s.refresh_window()
    check('client area after restoring', (s.width, s.height), s.win.client[2:])
    s.expect_labels('the test goes on after restoring', False, False)
    s.wait_disc('the next disc, and no message box', no_box=True)
    s.wait_disc_gone('it goes unanswered')
    s.press_centre()
    s.expect_box(PREMATURE.format(1))
    s.dismiss_box()
    s.close_and_expect_exit('after minimising')


def check_disc(s, colour):
    """The disc showing now is drawn to the window's size in its pixels,
    whatever the scaling, and not smoothed."""
    image = s.screen.grab(s.left, s.top, s.width, s.height)
    disc = [(x, y) for y in range(image.height) for x in range(image.width)
            if image.pixel(x, y) == colour]
    left, right = min(x for x, _ in disc), max(x for x, _ in disc)
    top, bottom = min(y for _, y in disc), max(y for _, y in disc)
    # The radius in twips from the client height and the outer size.
    twips = 1440 / s.dpi
    outer_w, outer_h = (v * twips for v in s.win.outer[2:])
    radius = (s.height * twips - 50) * outer_w / (outer_h + outer_w) / 2 / twips
    outline = 5 * s.scale  # the black outline covers up to half of it
    for what, size in (('width', right - left + 1), ('height', bottom - top + 1)):
        if not 2 * (radius - outline) - 2 <= size <= 2 * radius + 2:
            raise Failure(f'disc {what} in pixels at {s.dpi} dpi',
                          f'{2 * radius:.1f} less up to its outline', size)
    colours = {image.pixel(x, y) for y in range(top - 8, bottom + 9)
               for x in range(left - 8, right + 9)}
    check('colours around the disc: nothing smoothed', {BLACK, colour}, colours)
    step(f'disc {right - left + 1} x {bottom - top + 1} px at {s.dpi} dpi (radius {radius:.1f})')


def scenario_messagekeys(s):
    """The message box keeps the keyboard as a modal box does, though the
    window stays enabled so that its close works: after a click on the
    window, Return, Space and Escape each confirm it. The click is no
    press: the premature messages count 1 and 2, then the abort."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.expect_labels('a test starts', False, False)
    for text, key in zip([PREMATURE.format(1), PREMATURE.format(2), ABORT],
                         ('Return', 'space', 'Escape')):
        # Apart from the press before, and long before the first disc.
        time.sleep(0.5)
        s.press_centre()
        s.expect_box(text)
        time.sleep(0.5)
        s.screen.press(s.left + 20, s.top + s.height - 20)
        time.sleep(0.3)
        code, out = xdotool('key', key)
        if code != 0:
            raise RuntimeError(f'xdotool key {key} failed: {out}')

        def gone():
            boxes = s.reader.message_boxes()
            return not boxes, boxes
        wait_for(f'{key} to confirm the box after a click on the window', gone, REACTION)
        step(f'"{text}": confirmed with {key} after a click on the window')
    s.expect_start_screen('after the abort: the start text', results=False)
    s.stop()


SCENARIOS = {'start': scenario_start, 'discrimination': scenario_discrimination,
             'bursts': scenario_bursts, 'sizes': scenario_sizes, 'minimise': scenario_minimise,
             # The Linux scenarios and edge cases, as they are.
             'misses': scenarios.scenario_misses, 'abort': scenarios.scenario_abort,
             'buttons': scenarios.scenario_buttons, 'close': scenarios.scenario_close,
             'doubleclick': edgecases.scenario_doubleclick,
             'arguments': edgecases.scenario_arguments,
             'messagedisc': edgecases.scenario_messagedisc,
             'messagekeys': scenario_messagekeys}


def main():
    scenario, program, reader, workdir, dpi = sys.argv[1:6]
    # Turn run.sh's TERM into an ordinary exit so the program is ended.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    return scenarios.run(WineSession(program, reader, workdir, int(dpi)), scenario,
                         SCENARIOS[scenario])


if __name__ == '__main__':
    sys.exit(main())
